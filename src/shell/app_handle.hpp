#pragma once
// What the start-up, window and tray handlers need of the running shell.
// The GTK shell implements it; tests drive the handlers with a recording one.
#include <chrono>
#include <functional>
#include <string_view>

#include "util/result.hpp"

namespace app {

// What happened to a window, as its event handler is told.
enum class WindowEvent { CloseRequested, Other };

class WindowHandle {
 public:
  virtual ~WindowHandle() = default;
  virtual Status show() = 0;
  virtual Status unminimize() = 0;
  virtual Status set_focus() = 0;
  virtual Status hide() = 0;
};

class AppHandle {
 public:
  virtual ~AppHandle() = default;
  // The window with this label, or nullptr.
  virtual WindowHandle* window(std::string_view label) = 0;
  // Ends the event loop; the process then exits with `code`.
  virtual void exit(int code) = 0;
  // Asks the main window's page to write its pending edits. `done` runs
  // once on the main loop when the page has finished, has failed or has
  // nothing to write; it may run before this returns.
  virtual void flush_page(std::function<void()> done) = 0;
  // How long the page has been quiet: since its last command came or the
  // last project folder work ended; zero while such work is queued or runs.
  virtual std::chrono::milliseconds page_quiet_for() = 0;
  // Runs `action` once on the main loop after `delay`.
  virtual void run_later(std::chrono::milliseconds delay, std::function<void()> action) = 0;
};

}  // namespace app
