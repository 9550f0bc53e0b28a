#include "app/crash.hpp"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "app/app_files.hpp"
#include "app/run.hpp"
#include "platform/error_box.hpp"

namespace app {
namespace {

constexpr int kPanicExitCode = 101;

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void default_panic_hook(const std::string& description) { write_all(STDERR_FILENO, description + "\n"); }

PanicHook& hook_slot() {
  static PanicHook hook = default_panic_hook;
  return hook;
}

// The thread that is running the panic hook, 0 while none is.
std::atomic<pid_t> g_panicking_thread{0};

// Runs the hook once and ends the process. A second panic on the same thread
// (the hook itself failed) ends the process at once; a panic on another
// thread waits for the first one to end the process.
[[noreturn]] void run_panic_hook(const std::string& description) {
  pid_t self = ::gettid();
  pid_t idle = 0;
  if (!g_panicking_thread.compare_exchange_strong(idle, self)) {
    if (idle == self) {
      write_all(STDERR_FILENO, "panicked while processing a panic; aborting with exit code 101\n");
      ::_exit(kPanicExitCode);
    }
    for (;;) ::pause();
  }
  if (const auto& hook = hook_slot()) hook(description);
  ::_exit(kPanicExitCode);
}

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
  constexpr size_t kSize = 4 << 20;
  void* stack = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stack == MAP_FAILED) return;
  stack_t ss{};
  ss.ss_sp = stack;
  ss.ss_size = kSize;
  ::sigaltstack(&ss, nullptr);
}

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

std::string source_location_text(const std::source_location& where) {
  return std::string(where.file_name()) + ":" + std::to_string(where.line()) + ":" + std::to_string(where.column());
}

std::string panic_description(std::string_view location, const std::optional<std::string>& message) {
  std::string text = "panicked at ";
  text.append(location);
  if (message) text += ":\n" + *message;
  return text;
}

std::string crash_report_text(std::optional<std::int64_t> seconds, const std::string& description,
                              const std::string& backtrace) {
  return "=== Quillora Crash Report ===\nTimestamp (unix): " + (seconds ? std::to_string(*seconds) : "unknown") +
         "\n\n" + description + "\n\nBacktrace:\n" + backtrace + "\n";
}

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
  std::free(symbols);
  return text;
}

std::string error_box_text(const std::filesystem::path& report) {
  return "Quillora启动失败，崩溃日志已写入:\n" + report.string() + "\n\n请将此文件发送给开发者。";
}

void write_crash_report(const std::string& description, const std::filesystem::path& report,
                        std::chrono::system_clock::time_point now) {
  std::string text = crash_report_text(unix_seconds(now), description, capture_backtrace());
  int fd = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    write_all(fd, text);
    ::close(fd);
  }
  platform::show_error_box(kErrorBoxCaption, error_box_text(report));
}

PanicHook take_panic_hook() {
  PanicHook hook = std::move(hook_slot());
  hook_slot() = default_panic_hook;
  return hook ? hook : PanicHook(default_panic_hook);
}

void set_panic_hook(PanicHook hook) { hook_slot() = std::move(hook); }

void panic(std::string_view message, std::source_location where) {
  std::fflush(nullptr);
  run_panic_hook(panic_description(source_location_text(where), std::string(message)));
}

void install_crash_handlers() {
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
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) ::sigaction(sig, &action, nullptr);
}

int install_crash_hook(int argc, char** argv) {
  install_crash_handlers();
  return run(argc, argv);
}

}  // namespace app
