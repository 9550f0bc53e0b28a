#pragma once
// Panics: fatal errors the program does not handle. A panic runs the panic
// hook once with its description and ends the process with exit code 101.
// The default hook prints the description to standard error; the crash
// hook (app/crash) puts its own in front of it.
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace app {

inline constexpr int kPanicExitCode = 101;

// Ends the process through the panic hook with exit code 101.
[[noreturn]] void panic(std::string_view message, std::source_location where = std::source_location::current());

// Runs the panic hook with a description already made and ends the process:
// the way in for uncaught exceptions and fatal signals. A second panic on
// the same thread (the hook itself failed) ends the process at once; a
// panic on another thread waits for the first one to end the process.
[[noreturn]] void run_panic_hook(const std::string& description);

// A panic hook is given the panic's description.
using PanicHook = std::function<void(const std::string& description)>;

// Takes the installed hook out, leaving the default one (which prints the
// description to standard error) in its place.
PanicHook take_panic_hook();
void set_panic_hook(PanicHook hook);

// "panicked at <location>", then ":\n<message>" when there is a message.
std::string panic_description(std::string_view location, const std::optional<std::string>& message);
std::string source_location_text(const std::source_location& where);

}  // namespace app
