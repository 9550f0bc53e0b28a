#pragma once
// Placement and time stamps shared by the start-up log and the crash report.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace app {

// `name` in the executable's folder; `fallback_name` in the temp folder only
// when the executable's folder is unknown. A folder that exists but cannot be
// written is not a reason to fall back: the write simply fails there.
std::filesystem::path place_file(std::string_view name, std::string_view fallback_name,
                                 const std::optional<std::filesystem::path>& exe_folder,
                                 const std::filesystem::path& temp_folder);

// The same, for the running process.
std::filesystem::path place_beside_executable(std::string_view name, std::string_view fallback_name);

// Whole seconds since 1970-01-01 UTC; nullopt for a clock before 1970.
std::optional<std::int64_t> unix_seconds(std::chrono::system_clock::time_point now);

}  // namespace app
