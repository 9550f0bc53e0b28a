// Times shown to the writer: the writer's own clock, one Chinese 24-hour
// form ("2026-12-18 04:15:25"), whatever the web view's locale. Stored times
// and dates in file names keep their own forms; only what is read changes.

const two = (n: number) => String(n).padStart(2, "0");

/** "HH:MM:SS" of the local clock, 24-hour. */
export function formatLocalTime(date: Date): string {
  return two(date.getHours()) + ":" + two(date.getMinutes()) + ":" + two(date.getSeconds());
}

/** "YYYY-MM-DD" of the local calendar. */
export function formatLocalDate(date: Date): string {
  return date.getFullYear() + "-" + two(date.getMonth() + 1) + "-" + two(date.getDate());
}

/** "YYYY-MM-DD HH:MM:SS" of the local clock, 24-hour; the empty text for an invalid date. */
export function formatLocalDateTime(date: Date): string {
  if (Number.isNaN(date.getTime())) return "";
  return formatLocalDate(date) + " " + formatLocalTime(date);
}
