#pragma once
// X errors that nothing in the program waits for. GDK's default for them
// is to end the process, losing the page's unsaved text; yet another
// program can cause one at any time: a tray host that dies while it embeds
// the tray icon destroys the icon's window under us, and GTK's next request
// about that window fails. Such errors are logged and ignored instead.
namespace app::platform {

// From now on, for the default display when it is an X display. Narrower
// error traps that GTK and the program push keep their errors as before.
void keep_running_on_x_errors();

}  // namespace app::platform
