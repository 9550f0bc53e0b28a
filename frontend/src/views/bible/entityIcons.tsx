// The icons of entity types and fields, and the class that gives a type its
// colour (character teal, location gold, organization blue, term berry).
import {
  Activity,
  BookOpen,
  CircleHelp,
  Compass,
  EyeOff,
  Flame,
  Heart,
  MapPin,
  ShieldAlert,
  Tags,
  TriangleAlert,
  User,
  Users,
  type LucideIcon,
} from "lucide-react";
import type { FieldIcon } from "./entityFieldSets";

const TYPE_ICONS: Record<string, LucideIcon> = {
  character: User,
  location: MapPin,
  organization: Users,
  term: Tags,
};

export const FIELD_ICONS: Record<FieldIcon, LucideIcon> = {
  heart: Heart,
  flame: Flame,
  compass: Compass,
  activity: Activity,
  shieldAlert: ShieldAlert,
  eyeOff: EyeOff,
  question: CircleHelp,
  users: Users,
  book: BookOpen,
  tags: Tags,
  warning: TriangleAlert,
};

export function TypeIcon({ type, size = 18 }: { type: string; size?: number }) {
  const Icon = Object.hasOwn(TYPE_ICONS, type) ? TYPE_ICONS[type] : Tags;
  return <Icon size={size} aria-hidden="true" />;
}

/** The colour class of a type; unknown types take the term's. */
export function typeClass(type: string): string {
  return "entity-type-" + (Object.hasOwn(TYPE_ICONS, type) ? type : "term");
}
