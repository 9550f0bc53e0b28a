#pragma once
// The crash hook. A panic is a fatal error the program does not handle:
// app::panic, an uncaught exception (std::terminate) and the fatal signals
// SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and SIGTRAP all run the panic
// hook and end the process with exit code 101 (platform/panic). The crash
// hook writes "crash.log" beside the executable, shows an error box naming
// it from a process of its own, then runs the hook it replaced (which prints
// the panic to standard error).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace app {

// Installs the crash hook, the terminate handler and the signal handlers.
// The process entry calls it before anything else runs.
void install_crash_handlers();

// The report's bytes: heading, time stamp ("unknown" before 1970), the
// description and the backtrace.
std::string crash_report_text(std::optional<std::int64_t> unix_seconds, const std::string& description,
                              const std::string& backtrace);

// A multi-line listing of the calling thread's stack, one frame per line.
std::string capture_backtrace();

// The body of the crash hook: writes the report to `report` (replacing any
// old file, errors ignored), then shows the error box naming that path.
void write_crash_report(const std::string& description, const std::filesystem::path& report,
                        std::chrono::system_clock::time_point now);

inline constexpr const char* kErrorBoxCaption = "Quillora \u2013 启动错误";
std::string error_box_text(const std::filesystem::path& report);

}  // namespace app
