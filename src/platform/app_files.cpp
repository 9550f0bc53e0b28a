/*
 * Builds the path for a named file and turns clock readings into whole seconds. The placing rule
 * takes its folders as arguments, and a thin wrapper supplies those of the running process.
 */
#include "platform/app_files.hpp"

#include "platform/folders.hpp"

namespace app {

std::filesystem::path place_file(std::string_view name, std::string_view fallback_name,
                                 const std::optional<std::filesystem::path>& exe_folder,
                                 const std::filesystem::path& temp_folder) {
  if (exe_folder && !exe_folder->empty()) return *exe_folder / name;
  return temp_folder / fallback_name;
}

std::filesystem::path place_beside_executable(std::string_view name, std::string_view fallback_name) {
  return place_file(name, fallback_name, platform::executable_folder(), platform::temp_folder());
}

std::optional<std::int64_t> unix_seconds(std::chrono::system_clock::time_point now) {
  auto since = now - std::chrono::system_clock::time_point{};
  // duration_cast rounds toward zero, so half a second before 1970 would otherwise come out as 0.
  if (since < decltype(since)::zero()) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

}  // namespace app
