#pragma once
// What the start-up, window and tray handlers need of the running shell.
// The GTK shell implements it; tests drive the handlers with a recording one.
#include <string_view>

#include "util/result.hpp"

namespace app {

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
};

}  // namespace app
