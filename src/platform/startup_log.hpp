#pragma once
// The start-up log: "startup.log" beside the executable, one line per
// notable start-up event, only ever appended to.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace app {

// Appends "[<unix seconds>] <message>\n". Never fails towards its caller: a
// line that cannot be written is lost.
void log_startup(std::string_view message);

// The steps of log_startup with the file and the clock given: opens `file`
// for appending (creating it), reads the clock, writes the line in one write
// and closes the file again.
using SystemClock = std::function<std::chrono::system_clock::time_point()>;
void append_startup_line(const std::filesystem::path& file, std::string_view message, const SystemClock& clock);

}  // namespace app
