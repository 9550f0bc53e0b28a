// What the writer reads when a request from the page never got an answer.
// The web view's own error texts ("Failed to fetch", "Load failed",
// "NetworkError when attempting to fetch resource.") are English and name
// nothing, so a failed request is told in Chinese with the address it tried.

/** The message for a request to `address` (shown without its query) that failed before any reply. */
export function networkFailureText(address: string): string {
  const shown = address.split("?")[0];
  return "网络连接失败，无法访问 " + shown + "，请检查网络连接后重试。";
}
