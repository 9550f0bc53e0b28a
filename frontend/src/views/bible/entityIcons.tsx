// The icons of the entity fields, and the class that gives a type its colour
// (character teal, location gold, organization blue, term berry) and its icon,
// which bible.css draws.
import {
  Activity,
  BookOpen,
  CircleHelp,
  Compass,
  EyeOff,
  Flame,
  Heart,
  ShieldAlert,
  Tags,
  TriangleAlert,
  Users,
  type LucideIcon,
} from "lucide-react";
import type { FieldIcon } from "./entityFieldSets";

const TYPES: ReadonlySet<string> = new Set(["character", "location", "organization", "term"]);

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

/** The colour and icon class of a type; unknown types take the term's. */
export function typeClass(type: string): string {
  return "entity-type-" + (TYPES.has(type) ? type : "term");
}
