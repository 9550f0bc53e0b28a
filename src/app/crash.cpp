/*
 * Turns an uncaught exception or a fatal signal into a written report and an error box.
 * install_crash_handlers puts its own panic hook in front of the existing one, then routes
 * std::terminate and six signals to it. on_terminate and on_fatal_signal each build a description
 * and run that hook, which writes the report with a backtrace, shows the box and hands the
 * description to the earlier hook. Only failures after install_crash_handlers has run come this
 * way.
 */
#include "app/crash.hpp"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "platform/app_files.hpp"
#include "platform/error_box.hpp"
#include "platform/fd_write.hpp"
#include "platform/panic.hpp"

namespace app {
namespace {

// The type of the exception in flight is unknown here, so it is rethrown inside a try to sort it:
// a std::runtime_error("disk full") gives "uncaught exception: disk full". No current exception
// means std::terminate was reached some other way, such as destroying a joinable thread.
void on_terminate() {
  std::optional<std::string> message;
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      message = std::string("uncaught exception: ") + e.what();
    } catch (...) {
      // A payload that is not text gives the description without a message.
    }
  } else {
    message = "std::terminate called without an active exception";
  }
  // Pushes out buffered stdio output first, since it would be lost if the process ends without a
  // normal exit.
  std::fflush(nullptr);
  run_panic_hook(panic_description("unknown", message));
}

const char* signal_text(int sig) {
  switch (sig) {
    case SIGSEGV: return "fatal signal SIGSEGV (invalid memory access)";
    case SIGBUS: return "fatal signal SIGBUS (bus error)";
    case SIGFPE: return "fatal signal SIGFPE (arithmetic error)";
    case SIGILL: return "fatal signal SIGILL (illegal instruction)";
    case SIGABRT: return "fatal signal SIGABRT (aborted)";
    case SIGTRAP: return "fatal signal SIGTRAP (trace/breakpoint trap)";
  }
  return "fatal signal";
}

void on_fatal_signal(int sig, siginfo_t*, void*) { run_panic_hook(panic_description("unknown", signal_text(sig))); }

// Fatal signals run on a stack of their own, so a stack overflow can still be
// reported; the error box needs room for GTK.
void install_signal_stack() {
  // 4 MiB, mapped once and never unmapped, because a signal may need it at any time. If the
  // mapping fails, the handlers still run, but on the stack of the interrupted code. sigaltstack
  // applies per thread, so this one serves the thread that installs the handlers.
  constexpr size_t kSize = 4 << 20;
  void* stack = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stack == MAP_FAILED) return;
  stack_t ss{};
  ss.ss_sp = stack;
  ss.ss_size = kSize;
  ::sigaltstack(&ss, nullptr);
}

// Replaces the mangled name and keeps the rest: "app(_Z3foov+0x1f) [0x55]" has open at 3 and plus
// at 11, and becomes "app(foo()+0x1f) [0x55]". A frame with no name, as in "app(+0x1f) [0x55]", or
// one that does not demangle, such as a C function, comes back unchanged.
std::string demangled_frame(const char* symbol) {
  // glibc form: "module(mangled+0xoffset) [0xaddress]"
  std::string text = symbol;
  auto open = text.find('(');
  auto plus = text.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
  std::string mangled = text.substr(open + 1, plus - open - 1);
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                               std::free);
  if (status != 0 || !name) return text;
  return text.substr(0, open + 1) + name.get() + text.substr(plus);
}

}  // namespace

std::string crash_report_text(std::optional<std::int64_t> seconds, const std::string& description,
                              const std::string& backtrace) {
  return "=== Quillora Crash Report ===\nTimestamp (unix): " + (seconds ? std::to_string(*seconds) : "unknown") +
         "\n\n" + description + "\n\nBacktrace:\n" + backtrace + "\n";
}

// Lists at most 128 frames, innermost first, so the top entries belong to the reporting code
// itself. backtrace_symbols returns null when it cannot allocate; the frames are then printed as
// bare addresses.
std::string capture_backtrace() {
  void* frames[128];
  int count = ::backtrace(frames, 128);
  char** symbols = ::backtrace_symbols(frames, count);
  std::string text;
  for (int i = 0; i < count; ++i) {
    char index[16];
    std::snprintf(index, sizeof index, "%4d: ", i);
    if (i > 0) text += '\n';
    text += index;
    if (symbols) {
      text += demangled_frame(symbols[i]);
    } else {
      char address[32];
      std::snprintf(address, sizeof address, "[%p]", frames[i]);
      text += address;
    }
  }
  // The strings live in the same block as the array, so this one call releases them all; freeing
  // null does nothing.
  std::free(symbols);
  return text;
}

std::string error_box_text(const std::filesystem::path& report) {
  return "Quillora启动失败，崩溃日志已写入:\n" + report.string() + "\n\n请将此文件发送给开发者。";
}

// The backtrace is taken before the file is opened, and O_TRUNC makes a new report replace the
// last one at that path. The box comes after the file is closed.
void write_crash_report(const std::string& description, const std::filesystem::path& report,
                        std::chrono::system_clock::time_point now) {
  std::string text = crash_report_text(unix_seconds(now), description, capture_backtrace());
  int fd = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    platform::write_all_or_stop(fd, text);
    ::close(fd);
  }
  platform::show_error_box_from_new_process(kErrorBoxCaption, error_box_text(report));
}

void install_crash_handlers() {
  // Must be taken before the new hook is set, as the new hook calls it last.
  PanicHook previous = take_panic_hook();
  set_panic_hook([previous](const std::string& description) {
    write_crash_report(description, place_beside_executable("crash.log", "velmora-scrivet-crash.log"),
                       std::chrono::system_clock::now());
    previous(description);
  });
  std::set_terminate(on_terminate);

  // The first backtrace() loads the unwinder; do that now rather than inside
  // a signal handler.
  void* warm_up[1];
  ::backtrace(warm_up, 1);
  install_signal_stack();
  struct sigaction action {};
  action.sa_sigaction = on_fatal_signal;
  // SA_ONSTACK selects the separate stack. SA_NODEFER with the empty mask leaves signals unblocked
  // during the handler, so a second fault enters it again.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) ::sigaction(sig, &action, nullptr);
}

}  // namespace app
