#include "app/window_events.hpp"

#include "platform/startup_log.hpp"

namespace app {

bool on_close_requested(WindowHandle& window, WindowEvent event) {
  if (event != WindowEvent::CloseRequested) return false;
  (void)window.hide();  // a failed hide leaves the window as it is
  return true;
}

void focus_main_window(AppHandle& app) {
  WindowHandle* window = app.window("main");
  if (!window) return;
  // Failures are ignored on purpose: each later step may still help.
  (void)window->show();
  (void)window->unminimize();
  (void)window->set_focus();
}

void on_second_instance(AppHandle& app, const std::vector<std::string>&, const std::string&) {
  log_startup("single-instance: secondary instance launch triggered, focusing main window");
  focus_main_window(app);
}

}  // namespace app
