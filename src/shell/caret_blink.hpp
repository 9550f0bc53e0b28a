#pragma once
// How the caret blinks in the program's windows.

namespace app::shell {

// When the desktop's settings turn the cursor blink off, keeps the caret
// steady by a blink too slow ever to come instead: WebKit takes "no blink"
// as a blink interval of zero, and such a caret, once the pointer or a key
// has moved, has the page drawn again on every display frame while the
// writer only rests in the text. Call once GTK is started, before the first
// web view. The desktop's later changes to the blink are taken at the next
// start.
void keep_steady_caret_idle();

}  // namespace app::shell
