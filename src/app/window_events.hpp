#pragma once
// The main window's behaviour: closing only hides it; the tray, its menu
// and a second launch bring it back.
#include <string>
#include <vector>

#include "shell/app_handle.hpp"

namespace app {

// Returns true when the close must be prevented (it always is: the window
// is hidden instead).
bool on_close_requested(WindowHandle& window, WindowEvent event);

// Shows, unminimizes and focuses the window `main`; each step runs even
// when the one before failed. Does nothing when there is no such window.
void focus_main_window(AppHandle& app);

// Another launch of the program handed over to this one.
void on_second_instance(AppHandle& app, const std::vector<std::string>& args, const std::string& cwd);

}  // namespace app
