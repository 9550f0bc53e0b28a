#pragma once
// Backups of a project folder: rolling folders "backup_auto_YYYYMMDD_HHMMSS"
// (the newest 20 are kept) and one folder per UTC day
// "backup_daily_YYYYMMDD", both inside the project's `backups` folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace app::commands {

namespace stdfs = std::filesystem;

// Fills one backup folder from the project folder; the error text on failure.
Status copy_project_into_backup(const stdfs::path& project, const stdfs::path& backup);

// The two folder names for a clock reading in whole seconds since 1970 UTC.
struct BackupNames {
  std::string rolling;
  std::string daily;
};
BackupNames backup_names_at(std::int64_t unix_seconds);

// The display time of a backup folder name, or the name itself when it does
// not carry one.
std::string backup_time_text(std::string_view name);

// backup_project with the clock reading given.
Status backup_project_at(const std::string& dir_path, std::int64_t unix_seconds);

}  // namespace app::commands
