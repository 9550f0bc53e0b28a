// A tiny program for the crash tests: installs the crash hook like the real
// process entry, then fails in the way its first argument names.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/crash.hpp"
#include "platform/error_box.hpp"
#include "platform/panic.hpp"
#include "platform/startup_log.hpp"

namespace {
volatile int* volatile g_null = nullptr;

// A crash inside the X library: the display's lock is held, as it is while
// Xlib runs, when the trap comes. A box shown from this process would wait
// for that lock for ever.
gboolean trap_holding_the_display(gpointer) {
  XLockDisplay(gdk_x11_display_get_xdisplay(gdk_display_get_default()));
  std::raise(SIGTRAP);
  return G_SOURCE_REMOVE;
}
}  // namespace

int main(int argc, char** argv) {
  if (auto code = app::platform::run_error_box_only(argc, argv)) return *code;
  app::install_crash_handlers();
  std::string mode = argc > 1 ? argv[1] : "";
  std::string text = argc > 2 ? argv[2] : "";
  if (mode == "log") {
    app::log_startup(text);
    return 0;
  }
  if (mode == "panic") app::panic(text);
  if (mode == "thread-panic") {
    std::thread([&] { app::panic(text); }).join();
  }
  if (mode == "throw") throw std::runtime_error(text);
  if (mode == "throw-int") throw 7;
  if (mode == "segv") return *g_null;
  if (mode == "abort") std::abort();
  if (mode == "fpe") std::raise(SIGFPE);
  if (mode == "bus") std::raise(SIGBUS);
  if (mode == "ill") std::raise(SIGILL);
  // The script engine ends a process with a trap instruction when it finds
  // its heap broken.
  if (mode == "trap") {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("int3");
#else
    std::raise(SIGTRAP);
#endif
  }
  if (mode == "trap-in-x") {
    XInitThreads();  // as the web view does: Xlib then locks the display around each call
    if (!gtk_init_check(nullptr, nullptr)) return 4;
    g_timeout_add(50, trap_holding_the_display, nullptr);
    gtk_main();
  }
  return 3;
}
