// A key pressed while an input method is composing (Chinese pinyin, for
// example) belongs to the input method: Enter then confirms the composition
// and must never submit, link or save. Chromium reports such keys with
// `isComposing` or the key code 229.
export function isComposingEnter(event: KeyboardEvent): boolean {
  return event.isComposing || event.keyCode === 229;
}
