/*
 * Copies a project's database, JSON file, manuscript and notes into dated folders under its
 * `backups`, lists those folders, and copies one back on request. A backup derives both folder
 * names from one clock reading, refuses links on the way, fills the rolling folder, then the daily
 * one, and prunes last. No index is kept: listing, pruning, display times and the restore check
 * all go by the folder name, so its format must stay in step across them. The first failed step
 * ends a backup or restore with its text; a failed deletion while pruning is only logged.
 */
#include "commands/backup.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "commands/bodies.hpp"
#include "fs/file_io.hpp"
#include "fs/file_ops.hpp"
#include "fs/project_files.hpp"
#include "util/utf8.hpp"
#include "util/log.hpp"

namespace app::commands {
namespace {

constexpr std::string_view kAutoPrefix = "backup_auto_";
constexpr std::string_view kDailyPrefix = "backup_daily_";
constexpr std::size_t kRollingKept = 20;

auto log() { return logger("app_lib::commands::backup"); }

// A folder the backup or restore takes: present and not a link.
bool holds_file(const stdfs::path& p) { return fs::path_metadata_readable(p) && !fs::is_link(p); }
// A link counts as absent here, so callers skip it without an error.
bool holds_folder(const stdfs::path& p) { return fs::is_folder(p) && !fs::is_link(p); }

bool is_ascii(std::string_view text) {
  // Plain char may be signed, and bytes from 0x80 up would then be negative and pass the
  // comparison; hence the cast.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The backup folders in `backups`: real folders, never links, which could
// lead to folders anywhere.
std::vector<std::string> backup_folder_names(const stdfs::path& backups) {
  std::vector<std::string> names;
  if (fs::is_link(backups)) return names;
  // Names that are not valid UTF-8 are dropped, since the listing puts them into JSON, whose text
  // has to be UTF-8.
  for (std::string& name : fs::subfolder_names(backups))
    if (app::is_valid_utf8(name) && !fs::is_link(backups / name)) names.push_back(std::move(name));
  return names;
}

// "backup_auto_" names, sorted oldest first, that pruning may delete.
std::vector<std::string> rolling_backups(const stdfs::path& backups) {
  std::vector<std::string> names;
  for (std::string& name : backup_folder_names(backups)) {
    // Daily folders are left out here, which is what keeps pruning away from them.
    if (name.starts_with(kAutoPrefix)) names.push_back(std::move(name));
  }
  // Date and time are zero-padded and run from year to second, so plain text order is also order
  // in time.
  std::sort(names.begin(), names.end());
  return names;
}

// Deletes from the front of the sorted names until 20 are left: with 23 folders the excess is 3
// and indexes 0 to 2 go.
void prune_rolling_backups(const stdfs::path& backups) {
  auto names = rolling_backups(backups);
  if (names.size() <= kRollingKept) return;
  std::size_t excess = names.size() - kRollingKept;
  log()->info("自动备份数超出 20，自动清理最老备份，需删除数: {}", excess);
  for (std::size_t i = 0; i < excess; ++i) {
    stdfs::path folder = backups / names[i];
    // A folder that cannot be deleted is logged and passed over; the backup just made still counts
    // as a success, and the next one counts the leftover again.
    if (auto removed = fs::remove_tree(folder); !removed) {
      log()->error("滚动淘汰删除备份文件夹失败 {}: {}", fs::quoted_path(folder), removed.error());
    } else {
      log()->info("已成功清理过期自动备份: {}", folder.string());
    }
  }
}

bool is_backup_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Accepts only names made of letters, digits and underscores after a known prefix. Without dots or
// separators a name such as "backup_auto_/../x" is turned down before it is joined to any path.
bool is_restorable_name(std::string_view name) {
  if (name.size() < kAutoPrefix.size()) return false;
  bool prefixed = name.starts_with(kAutoPrefix) || (name.size() > 12 && name.starts_with(kDailyPrefix));
  return prefixed && std::all_of(name.begin(), name.end(), is_backup_name_char);
}

// Whether `inner` begins, component by component, with `outer`.
bool starts_with_components(const stdfs::path& inner, const stdfs::path& outer) {
  // Whole components are compared, not characters: "/p/backups2/x" does not begin with
  // "/p/backups", though its text does. The four-iterator form also stops safely when `inner` is
  // the shorter one.
  auto [outer_end, inner_pos] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return outer_end == outer.end();
}

// A database replaced under a journal or write-ahead log of the old one
// would be read together with them; they go with the old file.
Status remove_database_sidecars(const stdfs::path& database) {
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    // The suffix is added to the text, as SQLite names these files "project.sqlite-wal" and so on;
    // joining with "/" would name a child of the database instead.
    stdfs::path sidecar = database.string() + suffix;
    if (!fs::entry_exists(sidecar)) continue;
    if (auto removed = fs::remove_entry(sidecar); !removed) return removed;
  }
  return {};
}

// A folder tree copied into `to`; the bare cause of a failure.
Status copy_folder(const stdfs::path& from, const stdfs::path& to) {
  auto copied = fs::copy_tree(from, to);
  if (!copied) return fail(std::move(copied.error().cause));
  return {};
}

// Deletes the project's folder of that name, then copies the backup's.
Status restore_folder(const stdfs::path& from, const stdfs::path& to, const char* clean_text, const char* copy_text) {
  // The old folder goes first because a copy over it could leave files written since the backup
  // mixed in with the restored ones. The two texts are put before the cause, so the message tells
  // which half failed.
  if (fs::entry_exists(to)) {
    if (auto removed = fs::remove_tree(to); !removed) return fail(clean_text + removed.error());
  }
  if (auto copied = copy_folder(from, to); !copied) return fail(copy_text + copied.error());
  return {};
}

// Nothing on the way to what a backup writes may be a link: not `backups`,
// not the backup folder, not the entries copied into it. Checked before
// anything is written, so a refused backup writes nothing.
Status refuse_linked_backup(const stdfs::path& project, const stdfs::path& backup) {
  for (const char* entry : {"project.json", "project.sqlite", "manuscript", "notes"})
    if (auto st = fs::refuse_links_below(project, backup / entry); !st) return st;
  return {};
}

}  // namespace

// Entries the project does not hold are skipped, so a project without notes still backs up. The
// first entry that fails to copy ends the work, and those already copied stay in the backup
// folder.
Status copy_project_into_backup(const stdfs::path& project, const stdfs::path& backup) {
  // The daily folder already exists from the second backup of a day on, and is then filled again.
  if (!fs::path_metadata_readable(backup)) {
    if (auto made = fs::create_dir_all(backup); !made) return fail("创建备份文件夹失败: " + made.error());
  }
  for (const char* file : {"project.json", "project.sqlite"}) {
    if (!holds_file(project / file)) continue;
    if (auto copied = fs::copy_file_replacing(project / file, backup / file); !copied) {
      return fail(std::string("备份 ") + file + " 失败: " + copied.error());
    }
  }
  for (const char* folder : {"manuscript", "notes"}) {
    if (!holds_folder(project / folder)) continue;
    if (auto copied = copy_folder(project / folder, backup / folder); !copied) {
      return fail(std::string("备份 ") + folder + " 目录失败: " + copied.error());
    }
  }
  return {};
}

// Splits the reading into a UTC day and the time since its midnight. For 1700000000 that is
// 2023-11-14 and 22:13:20, giving "backup_auto_20231114_221320" and "backup_daily_20231114".
BackupNames backup_names_at(std::int64_t unix_seconds) {
  using namespace std::chrono;
  // A clock set before 1970 is read as 1970-01-01 00:00:00.
  if (unix_seconds < 0) unix_seconds = 0;
  const sys_seconds t{seconds{unix_seconds}};
  const sys_days day = floor<days>(t);
  const year_month_day date{day};
  const hh_mm_ss time{t - day};
  char ymd[32];
  // The fixed widths matter: sorting the names and cutting them up in backup_time_text both rely
  // on eight date digits and six time digits.
  std::snprintf(ymd, sizeof ymd, "%04d%02u%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  char hms[16];
  std::snprintf(hms, sizeof hms, "%02d%02d%02d", static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  return {std::string(kAutoPrefix) + ymd + "_" + hms, std::string(kDailyPrefix) + ymd};
}

// Cuts the text after the prefix at fixed offsets: "20231114_221320" becomes "2023-11-14 22:13:20
// UTC", with the underscore at offset 8 skipped. Only length and ASCII are checked, not that the
// characters are digits; anything after the part used is ignored.
std::string backup_time_text(std::string_view name) {
  if (name.starts_with(kAutoPrefix)) {
    std::string_view r = name.substr(kAutoPrefix.size());
    // The ASCII check keeps the cuts from splitting a multi-byte character, which would give
    // invalid UTF-8.
    if (r.size() < 15 || !is_ascii(r.substr(0, 15))) return std::string(name);
    return std::string(r.substr(0, 4)) + "-" + std::string(r.substr(4, 2)) + "-" + std::string(r.substr(6, 2)) +
           " " + std::string(r.substr(9, 2)) + ":" + std::string(r.substr(11, 2)) + ":" +
           std::string(r.substr(13, 2)) + " UTC";
  }
  if (name.starts_with(kDailyPrefix)) {
    std::string_view r = name.substr(kDailyPrefix.size());
    if (r.size() < 8 || !is_ascii(r.substr(0, 8))) return std::string(name);
    return std::string(r.substr(0, 4)) + "-" + std::string(r.substr(4, 2)) + "-" + std::string(r.substr(6, 2)) +
           " UTC";
  }
  return std::string(name);
}

Status backup_project_at(const std::string& dir_path, std::int64_t unix_seconds) {
  log()->info("开始对项目物理路径进行备份: {}", dir_path);
  const stdfs::path project(dir_path);
  if (!fs::path_metadata_readable(project)) return fail("项目目录不存在，取消备份");
  const stdfs::path backups = project / "backups";
  const BackupNames names = backup_names_at(unix_seconds);
  // Both targets are checked before either is written, so a link in the daily folder also stops
  // the rolling copy.
  for (const std::string& name : {names.rolling, names.daily}) {
    if (auto linked = refuse_linked_backup(project, backups / name); !linked) {
      log()->error("备份已取消: {}", linked.error());
      return linked;
    }
  }
  if (!fs::path_metadata_readable(backups)) {
    if (auto made = fs::create_dir_all(backups); !made) return fail("创建 backups 文件夹失败: " + made.error());
  }
  // Rolling comes first: if it fails, the daily folder keeps its earlier contents.
  if (auto done = copy_project_into_backup(project, backups / names.rolling); !done) return done;
  log()->info("自动滚动备份创建成功: {}", names.rolling);
  if (auto done = copy_project_into_backup(project, backups / names.daily); !done) return done;
  log()->info("每日历史备份更新成功: {}", names.daily);
  // Reached only when both copies succeeded, so a failed backup never costs an older one.
  prune_rolling_backups(backups);
  return {};
}

Status backup_project(const std::string& dir_path) {
  using namespace std::chrono;
  // Whole seconds are the finest step, so two backups within the same second share one rolling
  // folder.
  return backup_project_at(dir_path, duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

// Folders with neither prefix are left out of the list, whatever they hold.
Result<Json> list_project_backups(const std::string& dir_path) {
  struct Entry {
    std::string name;
    const char* type;
  };
  std::vector<Entry> entries;
  for (std::string& name : backup_folder_names(stdfs::path(dir_path) / "backups")) {
    if (name.starts_with(kAutoPrefix)) {
      entries.push_back({std::move(name), "auto"});
    } else if (name.starts_with(kDailyPrefix)) {
      entries.push_back({std::move(name), "daily"});
    }
  }
  // Descending by name puts the daily folders before the rolling ones, as "d" sorts after "a", and
  // the newest first within each kind.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name > b.name; });
  Json list = Json::array();
  for (const auto& e : entries) {
    list.push_back({{"name", e.name}, {"type", e.type}, {"time", backup_time_text(e.name)}});
  }
  return list;
}

// Checks the name, then the resolved place, then links, and only after that touches the project.
// Each entry is restored only if the backup holds it; otherwise the project's own stays as it is.
// A failure returns at once, with the entries before it already replaced.
Status restore_project_backup(const std::string& dir_path, const std::string& backup_name) {
  log()->info("正在从备份恢复项目: {}, 路径: {}", backup_name, dir_path);
  if (!is_restorable_name(backup_name)) return fail("非法备份名称，已拒绝恢复。");
  const stdfs::path project(dir_path);
  auto backups = fs::canonical_path(project / "backups");
  if (!backups) return fail("无法解析备份目录: " + backups.error());
  auto canonical_backup = fs::canonical_path(project / "backups" / backup_name);
  if (!canonical_backup) return fail("备份文件夹不存在！");
  const stdfs::path& backup = *canonical_backup;
  // Both sides are canonical here, so a link that leads out of `backups` shows up as a different
  // beginning.
  if (!starts_with_components(backup, *backups)) return fail("备份路径越界，已拒绝恢复。");
  // Takes the path as written, because the canonical one no longer shows which of its parts were
  // links.
  if (auto linked = fs::refuse_links_below(project, project / "backups" / backup_name); !linked) return linked;
  if (!fs::path_metadata_readable(project / "backups" / backup_name)) return fail("备份文件夹不存在！");

  if (holds_file(backup / "project.sqlite")) {
    const stdfs::path database = project / "project.sqlite";
    auto copied = fs::copy_file_replacing(backup / "project.sqlite", database);
    // Runs only after the copy succeeded; if the copy fails, the old database's journal files are
    // left in place.
    if (copied) copied = remove_database_sidecars(database);
    if (!copied) return fail("还原 project.sqlite 失败: " + copied.error());
  }
  if (holds_file(backup / "project.json")) {
    if (auto copied = fs::copy_file_replacing(backup / "project.json", project / "project.json"); !copied) {
      return fail("还原 project.json 失败: " + copied.error());
    }
  }
  if (holds_folder(backup / "manuscript")) {
    if (auto done = restore_folder(backup / "manuscript", project / "manuscript", "清理当前手稿目录失败: ",
                                   "还原手稿目录失败: ");
        !done) {
      return done;
    }
  }
  if (holds_folder(backup / "notes")) {
    if (auto done =
            restore_folder(backup / "notes", project / "notes", "清理当前笔记目录失败: ", "还原笔记目录失败: ");
        !done) {
      return done;
    }
  }
  log()->info("已成功完成从备份 {} 的恢复！", backup_name);
  return {};
}

}  // namespace app::commands
