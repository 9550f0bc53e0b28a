// The writing tracker's figures, from the project's map of local calendar
// days (YYYY-MM-DD) to words added that day. Days are stepped by the local
// calendar (a new Date from year, month and day), never by 24 hours, so a
// daylight-saving change neither skips nor repeats a day.
import type { CountDocument } from "../../model/documentWords";
import { localDateKey } from "../../model/projectEdits";
import type { ProjectState } from "../../model/records";

export type DailyCounts = Readonly<Record<string, unknown>>;

export const DEFAULT_GOAL = 2000;
export const MIN_GOAL = 100;
export const HEAT_MAP_DAYS = 371;

/** The local calendar day `days` after (or before, when negative) `date`, at local midnight. */
export function addDays(date: Date, days: number): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

/** A day's words; anything but a positive finite number counts as 0. */
export function wordsOn(counts: DailyCounts, key: string): number {
  const value = counts[key];
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 0;
}

export function historyTotal(counts: DailyCounts): number {
  return Object.keys(counts).reduce((sum, key) => sum + wordsOn(counts, key), 0);
}

/** Words of every document whose binder item exists and is a chapter or a unit. */
export function bookTotal(project: Pick<ProjectState, "binder" | "documents">, count: CountDocument): number {
  const counted = new Set(project.binder.filter((i) => i.type === "chapter" || i.type === "scene").map((i) => i.id));
  return project.documents.reduce((sum, doc) => (counted.has(doc.binderItemId) ? sum + count(doc) : sum), 0);
}

/**
 * Consecutive days with words, counted back from today, or from yesterday
 * when nothing is written yet today.
 */
export function streak(counts: DailyCounts, today: Date): number {
  let day = wordsOn(counts, localDateKey(today)) > 0 ? today : addDays(today, -1);
  let days = 0;
  while (wordsOn(counts, localDateKey(day)) > 0) {
    days++;
    day = addDays(day, -1);
  }
  return days;
}

export interface Day {
  key: string;
  date: Date;
  words: number;
}

const dayOf = (counts: DailyCounts, date: Date): Day => {
  const key = localDateKey(date);
  return { key, date, words: wordsOn(counts, key) };
};

/** Six days ago to today, oldest first. */
export function lastSevenDays(counts: DailyCounts, today: Date): Day[] {
  return Array.from({ length: 7 }, (_, i) => dayOf(counts, addDays(today, i - 6)));
}

/** The heat map's first day: the Sunday 52 weeks before this week's Sunday. */
export function heatMapStart(today: Date): Date {
  return addDays(today, -(364 + today.getDay()));
}

/** 371 days from the start, in columns of seven (Sunday on top); the last column is this week. */
export function heatMapDays(counts: DailyCounts, today: Date): Day[] {
  const start = heatMapStart(today);
  return Array.from({ length: HEAT_MAP_DAYS }, (_, i) => dayOf(counts, addDays(start, i)));
}

/** 0 for no words, 1 up to 1000, 2 up to 3000, 3 above. */
export function heatLevel(words: number): 0 | 1 | 2 | 3 {
  if (words <= 0) return 0;
  if (words <= 1000) return 1;
  if (words <= 3000) return 2;
  return 3;
}

/** Today's words as a whole percentage of the goal, halves up, at most 100. */
export function progressPercent(words: number, goal: number): number {
  return Math.min(100, Math.round((words / goal) * 100));
}

/** The bar chart's scale: the highest value, or 1000 when every value is 0. */
export function barScale(days: readonly Day[]): number {
  const highest = Math.max(0, ...days.map((d) => d.words));
  return highest > 0 ? highest : 1000;
}

/** A bar's height in percent of its track: at least 8, so an empty day shows a stub. */
export function barHeight(words: number, scale: number): number {
  return Math.max(8, Math.round((words / scale) * 80));
}

/**
 * The stored goal: a base-10 integer; missing, empty or not a number gives
 * the default. The field never stores less than 100, so a smaller stored
 * value (0 from an edited or older store) gives the default too: a goal of
 * 0 would show "NaN%" and count every day as met.
 */
export function readGoal(stored: string | null): number {
  const goal = Number.parseInt(stored ?? "", 10);
  return Number.isNaN(goal) || goal < MIN_GOAL ? DEFAULT_GOAL : goal;
}

/** The goal typed in the field, or null while it reads below 100 (or not a number). */
export function typedGoal(text: string): number | null {
  const goal = Number.parseInt(text, 10);
  return Number.isNaN(goal) || goal < MIN_GOAL ? null : goal;
}
