#pragma once
// Process entry's crash hook. A panic is a fatal error the program does not
// handle: app::panic, an uncaught exception (std::terminate) and the fatal
// signals SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT all run the panic hook
// and end the process with exit code 101. The crash hook writes "crash.log"
// beside the executable, shows an error box naming it, then runs the hook it
// replaced (which prints the panic to standard error).
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace app {

// Installs the crash hook, then runs the application; returns its exit code.
int install_crash_hook(int argc, char** argv);

// Installs the crash hook, the terminate handler and the signal handlers
// without starting the application.
void install_crash_handlers();

// Ends the process through the panic hook with exit code 101.
[[noreturn]] void panic(std::string_view message, std::source_location where = std::source_location::current());

// A panic hook is given the panic's description.
using PanicHook = std::function<void(const std::string& description)>;

// Takes the installed hook out, leaving the default one (which prints the
// description to standard error) in its place.
PanicHook take_panic_hook();
void set_panic_hook(PanicHook hook);

// "panicked at <location>", then ":\n<message>" when there is a message.
std::string panic_description(std::string_view location, const std::optional<std::string>& message);
std::string source_location_text(const std::source_location& where);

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
