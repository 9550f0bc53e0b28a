// The five HTML escapes, for text that goes into markup.
const HTML_ESCAPES: Record<string, string> = {
  "&": "&amp;",
  "<": "&lt;",
  ">": "&gt;",
  '"': "&quot;",
  "'": "&#39;",
};

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => HTML_ESCAPES[c]);
}

// An attribute value of a stored-text tag: the five escapes plus line ends as
// character references, so no tag holds a `>` before its end or a line break.
export function escapeAttributeValue(value: string): string {
  return escapeHtml(value).replace(/\n/g, "&#10;").replace(/\r/g, "&#13;");
}
