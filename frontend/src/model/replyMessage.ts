// A service reply's `message` as text, whatever the service put there: a
// text as it is, anything else in its JSON form (or its plain text form when
// it has none); empty when there is none.
export function replyMessage(value: unknown): string {
  if (value === undefined || value === null) return "";
  if (typeof value === "string") return value;
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}
