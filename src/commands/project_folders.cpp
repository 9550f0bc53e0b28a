/*
 * Picks, creates, copies and takes back project folders under the data root, and asks the user for
 * a folder. Each new folder starts with unique_project_dir, which resolves the root and finds a
 * free name without creating anything; its callers then create or copy into that path. Reserving a
 * folder records its path in a set shared under a mutex, and discarding works only on paths in
 * that set. Errors travel back as user-readable text, and returned paths are converted to valid
 * UTF-8.
 */
#include "commands/project_folders.hpp"

#include <mutex>
#include <set>

#include "commands/bodies.hpp"
#include "commands/project_changes.hpp"
#include "fs/file_io.hpp"
#include "fs/file_ops.hpp"
#include "fs/project_files.hpp"
#include "platform/folder_picker.hpp"
#include "util/log.hpp"
#include "util/utf8.hpp"

namespace app::commands {
namespace {

namespace stdfs = std::filesystem;

// Counts the bare title as the first candidate, so the last one tried ends in " 500".
constexpr int kMaxNumberedCandidate = 500;

auto log() { return logger("app_lib::commands::project"); }

// The folders reserve_project_directory made in this run and no one
// discarded since, as it returned them: the only folders that
// discard_reserved_project_directory removes, so the page can take back a
// folder it had made for a book whose import failed, and no other.
struct ReservedFolders {
  std::mutex mutex;
  std::set<std::string, std::less<>> paths;
};

ReservedFolders& reserved_folders() {
  static ReservedFolders reserved;
  return reserved;
}

// Three outcomes pass through here: an error and an empty choice are returned unchanged, and only
// an actual path is converted.
Result<std::optional<std::string>> chosen_text(Result<std::optional<std::string>> chosen) {
  if (chosen && *chosen) return std::optional<std::string>(to_valid_utf8(**chosen));
  return chosen;
}

}  // namespace

Result<std::string> unique_project_dir(const std::string& root_dir, const std::string& title, const Environment& env) {
  auto root = ensure_data_root(root_dir, env);
  if (!root) return root;
  std::string name(trim_unicode_space(app::fs::sanitize_name(title)));
  // A title can be empty after cleaning and trimming, and joining an empty name would not give the
  // project a folder of its own.
  if (name.empty()) name = "未命名小说项目";
  for (int n = 1; n <= kMaxNumberedCandidate; ++n) {
    // With "Book" and "Book 2" taken, n = 1 and n = 2 fail the check and n = 3 returns "Book 3".
    std::string candidate = join_path(*root, n == 1 ? name : name + " " + std::to_string(n), env.style);
    if (fs::is_free_name(candidate)) return candidate;
  }
  return fail("无法生成唯一项目目录，请清理同名目录后重试。");
}

Status create_project_subdirs(const std::string& dir) {
  for (const char* name : kProjectSubdirs) {
    const stdfs::path sub = stdfs::path(dir) / name;
    if (fs::path_metadata_readable(sub)) continue;
    if (auto made = fs::create_dir_all(sub); !made) {
      return fail(std::string("创建项目子目录 '") + name + "' 失败: " + made.error());
    }
  }
  return {};
}

Status copy_project_tree(const std::string& from, const std::string& to) {
  auto copied = fs::copy_tree(from, to);
  if (copied) return {};
  // The stage of the failure selects the prefix, so the message tells which part of the copy
  // stopped; the cause follows it.
  const char* step = "";
  switch (copied.error().stage) {
    case fs::TreeCopyFailure::kMakeFolder: step = "创建目标目录失败: "; break;
    case fs::TreeCopyFailure::kOpenFolder: step = "读取源目录失败: "; break;
    case fs::TreeCopyFailure::kReadEntry: step = "读取目录项失败: "; break;
    case fs::TreeCopyFailure::kCopyFile: step = "复制文件失败: "; break;
  }
  return fail(step + copied.error().cause);
}

Result<std::optional<std::string>> select_directory() {
  log()->info("正在唤起文件夹选择对话框");
  return chosen_text(platform::choose_folder(std::nullopt));
}

Result<std::optional<std::string>> select_directory_at(const std::string& default_dir) {
  log()->info("正在唤起文件夹选择对话框，默认目录: {}", default_dir);
  std::optional<std::string> start;
  // A blank default means no starting folder; otherwise the text is passed on untrimmed.
  if (!trim_unicode_space(default_dir).empty()) start = default_dir;
  return chosen_text(platform::choose_folder(start));
}

Result<std::string> prepare_data_root(const std::string& root_dir) {
  auto root = ensure_data_root(root_dir);
  if (!root) return root;
  return to_valid_utf8(*root);
}

Result<std::string> get_default_projects_root() {
  auto root = ensure_data_root(default_root_candidate(platform::process_environment()));
  if (!root) return root;
  return to_valid_utf8(*root);
}

Result<std::string> reserve_project_directory(const std::string& root_dir, const std::string& title) {
  auto dir = unique_project_dir(root_dir, title);
  if (!dir) return dir;
  if (auto made = fs::create_dir_all(*dir); !made) return fail("创建项目目录失败: " + made.error());
  if (auto subdirs = create_project_subdirs(*dir); !subdirs) return fail(subdirs.error());
  // The set stores the same converted text the caller receives, because discarding looks the
  // folder up by exact text.
  std::string reserved = to_valid_utf8(*dir);
  auto& folders = reserved_folders();
  std::lock_guard lock(folders.mutex);
  folders.paths.insert(reserved);
  return reserved;
}

Status discard_reserved_project_directory(const std::string& dir_path) {
  auto& folders = reserved_folders();
  // Held through the removal, so a second call for the same folder waits and then finds no entry.
  std::lock_guard lock(folders.mutex);
  auto found = folders.paths.find(dir_path);
  if (found == folders.paths.end()) return fail("只能删除本次运行中为导入新建的项目目录：" + dir_path);
  // A remembered state lets a later save write only differences, which needs the folder intact. It
  // is dropped before the removal because even a failed removal may have deleted part of the tree.
  forget_saved_state(dir_path);
  if (auto removed = fs::remove_tree(dir_path); !removed) {
    log()->error("删除未完成的项目目录失败 {}: {}", dir_path, removed.error());
    return fail("删除未完成的项目目录失败: " + removed.error());
  }
  // Erased only after success, so a failed removal can be tried again.
  folders.paths.erase(found);
  log()->info("已删除未完成的项目目录 {}", dir_path);
  return {};
}

Result<std::string> create_project_under_root(const std::string& root_dir, const std::string& title) {
  auto dir = unique_project_dir(root_dir, title);
  if (!dir) return dir;
  auto state = create_project(*dir, title);
  if (!state) return state;
  Json created = {{"dirPath", to_valid_utf8(*dir)}, {"stateJson", *state}};
  return dump_compact(created);
}

Result<std::string> copy_project_to_root(const std::string& source_dir, const std::string& root_dir,
                                         const std::string& title) {
  const stdfs::path source(source_dir);
  if (!fs::is_folder(source)) return fail("源项目目录不存在。");
  // Either file is enough to accept the source; both must be absent for a refusal.
  if (!fs::path_metadata_readable(source / "project.sqlite") && !fs::path_metadata_readable(source / "project.json")) {
    return fail("源目录不像一个有效的小说项目目录。");
  }
  const auto& env = platform::process_environment();
  auto target = unique_project_dir(root_dir, title, env);
  if (!target) return target;
  // A copy into its own source would never end; when the source cannot be
  // resolved the copy does not start.
  auto canonical_source = canonical_path_text(source_dir);
  if (!canonical_source) return canonical_source;
  // Both sides derive from resolved paths: with source /a/book and root /a/book/data, the target
  // /a/book/data/T lies inside the source and is refused before anything is copied.
  if (path_is_within(*target, *canonical_source, env.style)) return fail("目标数据目录不能位于当前项目目录内部。");
  if (auto copied = copy_project_tree(source_dir, *target); !copied) return fail(copied.error());
  // Adds the standard subfolders the source did not have; copied ones stay as they are.
  if (auto subdirs = create_project_subdirs(*target); !subdirs) return fail(subdirs.error());
  return to_valid_utf8(*target);
}

}  // namespace app::commands
