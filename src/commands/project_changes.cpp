// save_project_changes and the folder states it starts from.
#include "commands/project_changes.hpp"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "commands/project_store.hpp"
#include "db/repository.hpp"
#include "fs/file_ops.hpp"
#include "util/log.hpp"

namespace app::commands {
namespace {

// The record lists a change set may give by position.
constexpr const char* kLists[] = {"binder", "documents", "snapshots", "storyEntities"};

// One key per folder however its path was written ("a/b/" and "a/./b").
std::string folder_key(const std::string& dir_path) {
  std::string key = std::filesystem::path(dir_path).lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// A folder's state as this run last read or wrote it. A loaded state stays
// the text the load returned until a change set needs it parsed; its id and
// updatedAt are kept apart, so that a change set changing nothing is
// answered without parsing a long book. The page keeps a loaded state with
// the folder path it was loaded from, which the folder itself does not
// store: the parsed state takes that path too.
// `written` holds when a save of this state wrote the folder's rows and
// files and nothing failed since: then only what differs needs writing.
// After a load (the folder may hold rows or files another version or
// program left) or a failed save, the next save writes everything.
// `database` is the folder's project.sqlite as it was then: a save goes
// into that file only, so a folder renamed, moved or replaced since is
// never taken for the one the page read.
struct KnownState {
  std::string loaded_text;
  Json loaded_base;
  std::string loaded_from;
  std::shared_ptr<const Json> state;
  bool written = false;
  std::optional<fs::FileIdentity> database;
  std::uint64_t used = 0;
};

std::filesystem::path database_path(const std::string& dir_path) {
  return std::filesystem::path(dir_path) / "project.sqlite";
}

std::optional<fs::FileIdentity> database_identity(const std::string& dir_path) {
  auto identity = fs::regular_file_identity(database_path(dir_path));
  return identity ? std::optional(*identity) : std::nullopt;
}

// A long book's state is large: only the folders used last are kept (the
// page saves one project at a time; one it comes back to is loaded again).
constexpr std::size_t kKeptFolders = 4;

struct KnownStates {
  std::mutex mutex;
  std::map<std::string, KnownState> by_folder;
  std::uint64_t uses = 0;

  void keep(const std::string& dir_path, KnownState state) {
    state.used = ++uses;
    by_folder[folder_key(dir_path)] = std::move(state);
    while (by_folder.size() > kKeptFolders) {
      auto oldest = by_folder.begin();
      for (auto it = by_folder.begin(); it != by_folder.end(); ++it)
        if (it->second.used < oldest->second.used) oldest = it;
      by_folder.erase(oldest);
    }
  }
};

KnownStates& known_states() {
  static KnownStates states;
  return states;
}

Json member_or_null(const Json& record, std::string_view key) {
  const Json* value = json_member(record, key);
  return value ? *value : Json();
}

// `base` is a whole state or just its {"id", "updatedAt"}.
bool starts_from(const Json& base, const Json& changes) {
  const Json* from = json_member(changes, "base");
  if (!from || !from->is_object()) return false;
  return member_or_null(*from, "id") == member_or_null(base, "id") &&
         member_or_null(*from, "updatedAt") == member_or_null(base, "updatedAt");
}

// A well-formed change set that sets, unsets and lists nothing.
bool changes_nothing(const Json& changes) {
  const auto empty = [&](const char* key, bool object) {
    const Json* value = json_member(changes, key);
    return !value || ((object ? value->is_object() : value->is_array()) && value->empty());
  };
  return changes.is_object() && empty("set", true) && empty("unset", false) && empty("lists", true);
}

// The new list from positions in the base's list and new elements.
std::optional<Json> rebuild_list(const Json* base_list, Json& entries) {
  if (!entries.is_array()) return std::nullopt;
  Json list = Json::array();
  for (Json& entry : entries) {
    if (entry.is_number_unsigned() || entry.is_number_integer()) {
      if (!base_list || !base_list->is_array()) return std::nullopt;
      if (entry.is_number_integer() && entry.get<std::int64_t>() < 0) return std::nullopt;
      const auto at = entry.get<std::uint64_t>();
      if (at >= base_list->size()) return std::nullopt;
      list.push_back((*base_list)[at]);
    } else {
      list.push_back(std::move(entry));
    }
  }
  return list;
}

}  // namespace

std::optional<Json> apply_project_changes(const Json& base, Json changes) {
  if (!base.is_object() || !changes.is_object() || !starts_from(base, changes)) return std::nullopt;
  Json set = changes.contains("set") ? std::move(changes["set"]) : Json::object();
  Json unset = changes.contains("unset") ? std::move(changes["unset"]) : Json::array();
  Json lists = changes.contains("lists") ? std::move(changes["lists"]) : Json::object();
  if (!set.is_object() || !unset.is_array() || !lists.is_object()) return std::nullopt;

  std::set<std::string, std::less<>> replaced;
  for (const Json& name : unset) {
    if (!name.is_string()) return std::nullopt;
    replaced.insert(name.get<std::string>());
  }
  for (auto it = set.begin(); it != set.end(); ++it) replaced.insert(it.key());
  for (auto it = lists.begin(); it != lists.end(); ++it) {
    if (std::find(std::begin(kLists), std::end(kLists), it.key()) == std::end(kLists)) return std::nullopt;
    replaced.insert(it.key());
  }

  Json state = Json::object();
  for (auto it = base.begin(); it != base.end(); ++it)
    if (!replaced.count(it.key())) state[it.key()] = it.value();
  for (auto it = set.begin(); it != set.end(); ++it) state[it.key()] = std::move(it.value());
  for (auto it = lists.begin(); it != lists.end(); ++it) {
    auto list = rebuild_list(json_member(base, it.key()), it.value());
    if (!list) return std::nullopt;
    state[it.key()] = std::move(*list);
  }
  return state;
}

void remember_loaded_state(const std::string& dir_path, const std::string& state_json, Json base) {
  auto& known = known_states();
  std::lock_guard lock(known.mutex);
  known.keep(dir_path, KnownState{state_json, std::move(base), dir_path, nullptr, false, database_identity(dir_path)});
}

void remember_saved_state(const std::string& dir_path, std::shared_ptr<const Json> state) {
  auto& known = known_states();
  std::lock_guard lock(known.mutex);
  known.keep(dir_path, KnownState{{}, Json(), {}, std::move(state), true, database_identity(dir_path)});
}

void forget_saved_state(const std::string& dir_path) {
  auto& known = known_states();
  std::lock_guard lock(known.mutex);
  known.by_folder.erase(folder_key(dir_path));
}

Result<bool> save_project_changes(const std::string& dir_path, const std::string& changes_json) {
  auto log = logger(kProjectLog);
  if (!fs::path_metadata_readable(dir_path)) {
    log->error("保存失败：项目目录不存在 {}", dir_path);
    return fail("项目目录不存在！");
  }
  auto changes = parse_state(changes_json);
  if (!changes) {
    log->error("反序列化前端传来的 ProjectState 失败: {}", changes.error());
    return fail("JSON解析失败: " + changes.error());
  }

  // Saves run one at a time (the dispatcher's folder work); the lock only
  // keeps the table itself whole.
  auto& known = known_states();
  std::unique_lock lock(known.mutex);
  auto found = known.by_folder.find(folder_key(dir_path));
  if (found == known.by_folder.end()) return false;
  KnownState& base = found->second;
  // Every save, one that changes nothing included, first asks whether the
  // database read or written before is still there: the answer true means
  // the folder holds the book. Without it the save fails with the reason,
  // and again until it is back. Another database in its place holds some
  // other state: only a whole state may go there.
  auto database = fs::regular_file_identity(database_path(dir_path));
  if (!database) {
    log->error("保存失败：项目数据库不在原处 {}", dir_path);
    return fail("项目目录中的数据库文件 project.sqlite 已不在原处：" + database.error());
  }
  if (base.database != *database) {
    known.by_folder.erase(found);
    return false;
  }
  // The folder already holds the state this set would give: an unedited
  // book's periodic save writes nothing (a first save after a load would
  // otherwise rewrite the whole book). Not after a failed save (a parsed
  // state not written), which may have left files of the newer state.
  const bool intact = base.written || !base.state;
  if (intact && changes_nothing(*changes) && starts_from(base.state ? *base.state : base.loaded_base, *changes))
    return true;
  if (!base.state) {
    auto parsed = parse_json(base.loaded_text);
    base.loaded_text = {};
    if (!parsed) {
      known.by_folder.erase(found);
      return false;
    }
    if (parsed->is_object()) (*parsed)["dirPath"] = base.loaded_from;
    base.state = std::make_shared<const Json>(std::move(*parsed));
  }
  auto next = apply_project_changes(*base.state, std::move(*changes));
  if (!next) return false;
  const std::shared_ptr<const Json> before = base.state;
  const bool written = base.written;
  // The base stays as it is until the new state is in the folder.
  base.written = false;
  lock.unlock();

  auto db = db::open_project_db(dir_path);
  if (!db) return fail(db.error());
  auto st = written ? write_project_changes(dir_path, *db, *before, *next) : write_project(dir_path, *db, *next);
  if (!st) return fail(st.error());
  auto kept = std::make_shared<const Json>(std::move(*next));
  write_project_json_after_answer(dir_path, kept);
  remember_saved_state(dir_path, std::move(kept));
  return true;
}

}  // namespace app::commands
