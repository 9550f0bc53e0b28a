/*
 * Ends the process by one route: panic builds the description and enters run_panic_hook, which
 * runs the installed hook and leaves through _exit. The thread id in g_panicking_thread decides
 * which thread runs the hook.
 */
#include "platform/panic.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/fd_write.hpp"

namespace app {
namespace {

void default_panic_hook(const std::string& description) {
  platform::write_all_or_stop(STDERR_FILENO, description + "\n");
}

PanicHook& hook_slot() {
  static PanicHook hook = default_panic_hook;
  return hook;
}

// The thread that is running the panic hook, 0 while none is.
std::atomic<pid_t> g_panicking_thread{0};

}  // namespace

void run_panic_hook(const std::string& description) {
  pid_t self = ::gettid();
  pid_t idle = 0;
  // A failed exchange stores the current holder in idle, so idle equal to self means the hook
  // itself panicked.
  if (!g_panicking_thread.compare_exchange_strong(idle, self)) {
    if (idle == self) {
      platform::write_all_or_stop(STDERR_FILENO, "panicked while processing a panic; aborting with exit code 101\n");
      ::_exit(kPanicExitCode);
    }
    // This thread must not return; the _exit of the panicking thread ends it. The loop is needed
    // because a handled signal wakes pause.
    for (;;) ::pause();
  }
  if (const auto& hook = hook_slot()) hook(description);
  ::_exit(kPanicExitCode);
}

std::string source_location_text(const std::source_location& where) {
  return std::string(where.file_name()) + ":" + std::to_string(where.line()) + ":" + std::to_string(where.column());
}

std::string panic_description(std::string_view location, const std::optional<std::string>& message) {
  std::string text = "panicked at ";
  text.append(location);
  if (message) text += ":\n" + *message;
  return text;
}

PanicHook take_panic_hook() {
  PanicHook hook = std::move(hook_slot());
  hook_slot() = default_panic_hook;
  // An empty hook is not handed out; the default takes its place.
  return hook ? hook : PanicHook(default_panic_hook);
}

void set_panic_hook(PanicHook hook) { hook_slot() = std::move(hook); }

void panic(std::string_view message, std::source_location where) {
  // _exit does not flush stdio buffers, so pending output is written now.
  std::fflush(nullptr);
  run_panic_hook(panic_description(source_location_text(where), std::string(message)));
}

}  // namespace app
