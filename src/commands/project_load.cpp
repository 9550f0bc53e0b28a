// load_project: the whole project folder as one ProjectState JSON text, each
// manuscript read from its file and restored from its latest snapshot when
// the file is missing, empty or unreadable.
#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>

#include "commands/bodies.hpp"
#include "commands/project_store.hpp"
#include "db/repository.hpp"
#include "fs/file_io.hpp"
#include "fs/file_ops.hpp"
#include "fs/leftover_files.hpp"
#include "fs/project_files.hpp"
#include "util/big_string.hpp"
#include "util/json_writer.hpp"
#include "util/log.hpp"

namespace app::commands {
namespace {

using db::Statement;
namespace stdfs = std::filesystem;

// Reads one row column by column; a required column that is NULL, or any
// column of another type than the one read there, marks the row unusable.
class RowReader {
 public:
  explicit RowReader(const Statement& stmt) : stmt_(stmt) {}
  bool ok() const { return ok_; }

  std::string text(int col) { return check_text(col) ? stmt_.column_text(col) : std::string(); }
  // Only the type rule of a required text column, without a copy.
  bool check_text(int col) {
    if (stmt_.column_type(col) != SQLITE_TEXT) ok_ = false;
    return ok_;
  }
  std::optional<std::string> text_or_null(int col) {
    int type = stmt_.column_type(col);
    if (type == SQLITE_NULL) return std::nullopt;
    if (type != SQLITE_TEXT) ok_ = false;
    return ok_ ? std::optional(stmt_.column_text(col)) : std::nullopt;
  }
  std::int64_t integer(int col) {
    if (stmt_.column_type(col) != SQLITE_INTEGER) ok_ = false;
    return ok_ ? stmt_.column_int(col) : 0;
  }
  std::optional<std::int64_t> integer_or_null(int col) {
    int type = stmt_.column_type(col);
    if (type == SQLITE_NULL) return std::nullopt;
    if (type != SQLITE_INTEGER) ok_ = false;
    return ok_ ? std::optional(stmt_.column_int(col)) : std::nullopt;
  }

 private:
  const Statement& stmt_;
  bool ok_ = true;
};

// Steps through every row, handing each to `row`; a failing step ends the
// list silently.
template <class F>
void for_each_row(Statement& stmt, F&& row) {
  while (stmt.step() == SQLITE_ROW) row(stmt);
}

// An optional decimal integer: an optional sign, then ASCII digits only,
// within the signed 64-bit range.
std::optional<std::int64_t> parse_decimal(const std::string& text) {
  std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  for (std::size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE) return std::nullopt;
  return v;
}

struct ProjectValues {
  std::string id, title, author, updated_at;
  std::int64_t target_word_count = 100000;
};

Status read_project_values(const db::ProjectDb& db, ProjectValues& out) {
  auto row = Statement::prepare(
      db, "SELECT id, title, author, target_word_count, status, created_at, updated_at FROM projects LIMIT 1");
  if (!row) return fail(row.error());
  if (row->step() == SQLITE_ROW) {
    RowReader r(*row);
    ProjectValues v{r.text(0), r.text(1), r.text(2), r.text(6), r.integer(3)};
    if (r.ok()) {
      out = std::move(v);
      return {};
    }
  }

  auto pairs = Statement::prepare(db, "SELECT key, value FROM project_metadata");
  if (!pairs) return fail(pairs.error());
  for_each_row(*pairs, [&](const Statement& s) {
    auto key = s.text_if_text(0);
    auto value = s.text_if_text(1);
    if (!key || !value) return;
    if (*key == "id") out.id = *value;
    else if (*key == "title") out.title = *value;
    else if (*key == "author") out.author = *value;
    else if (*key == "updatedAt") out.updated_at = *value;
    else if (*key == "targetWordCount") out.target_word_count = parse_decimal(*value).value_or(100000);
  });
  return {};
}

Json read_selected_item(const db::ProjectDb& db) {
  auto stmt = Statement::prepare(db, "SELECT value FROM project_metadata WHERE key = 'selectedItemId' LIMIT 1");
  if (!stmt || stmt->step() != SQLITE_ROW) return nullptr;
  auto value = stmt->text_if_text(0);
  if (!value || value->empty()) return nullptr;
  return *value;
}

Result<Json> read_binder(const db::ProjectDb& db) {
  auto stmt = Statement::prepare(
      db,
      "SELECT id, parent_id, type, title, synopsis, status, target_word_count, sort_order, project_id, "
      "include_in_compile, metadata_json, created_at, updated_at FROM binder_items");
  if (!stmt) return fail(stmt.error());
  Json binder = Json::array();
  for_each_row(*stmt, [&](const Statement& s) {
    RowReader r(s);
    Json item = Json::object();
    item["id"] = r.text(0);
    auto parent = r.text_or_null(1);
    item["parentId"] = parent ? Json(*parent) : Json(nullptr);
    item["type"] = r.text(2);
    item["title"] = r.text(3);
    item["synopsis"] = r.text(4);
    item["status"] = r.text(5);
    item["targetWordCount"] = r.integer(6);
    item["sortOrder"] = r.integer(7);
    item["projectId"] = r.text_or_null(8).value_or("");
    auto include = r.integer_or_null(9);
    item["includeInCompile"] = !include || *include == 1;
    item["metadataJson"] = r.text_or_null(10).value_or("{}");
    item["createdAt"] = r.text_or_null(11).value_or("");
    item["updatedAt"] = r.text_or_null(12).value_or("");
    if (r.ok()) binder.push_back(std::move(item));
  });
  return binder;
}

// One row of `documents`, and the text the load gives it.
struct DocumentRow {
  std::string id, binder_item_id, storage_path, format, content_hash, updated_at;
  std::string content;
};

// Reads a document's text from its file and restores the file from the
// latest snapshot when it is missing, empty or unreadable.
class DocumentReader {
 public:
  DocumentReader(const db::ProjectDb& db, const std::string& dir_path, const fs::BinderIndex& binder)
      : db_(db), dir_path_(dir_path), binder_(binder), log_(logger(kProjectLog)) {}

  // The first link met on a document's path, which refuses the load.
  const std::optional<std::string>& refusal() const { return refusal_; }

  void fill(DocumentRow& d) {
    auto& log = log_;
    std::optional<stdfs::path> stored_path = fs::safe_storage_path(dir_path_, d.storage_path);
    if (!stored_path && !d.storage_path.empty())
      log->warn("忽略不安全的文档存储路径，文档ID: {}, storage_path: {}", d.id, d.storage_path);

    const Json* item = binder_.find(d.binder_item_id);
    if (!item) return;

    std::optional<stdfs::path> item_path;
    if (auto p = fs::binder_item_physical_path(dir_path_, *item, binder_)) item_path = std::move(*p);
    // A file or folder on either path that is a link refuses the load: it
    // could bring any file of the computer into the book, and the next
    // save would copy it into the project.
    for (const auto& path : {item_path, stored_path}) {
      if (!path) continue;
      if (auto st = fs::refuse_links_below(dir_path_, *path); !st) {
        log->error("拒绝读取经过符号链接的手稿 {}: {}", fs::quoted_path(*path), st.error());
        if (!refusal_) refusal_ = st.error();
        return;
      }
    }

    std::optional<stdfs::path> chosen;
    if (item_path && fs::is_plain_file(*item_path)) chosen = item_path;
    else if (stored_path && fs::is_plain_file(*stored_path)) chosen = stored_path;
    else if (item_path) chosen = item_path;
    else chosen = stored_path;
    if (!chosen) {
      log->warn("文档缺少可恢复的安全存储路径，跳过正文读取，文档ID: {}", d.id);
      return;
    }

    fs::TextRead read = fs::read_text_file(*chosen);
    if (read.outcome == fs::ReadOutcome::kText && !read.text.empty()) {
      std::string hash = fs::compute_content_hash(read.text);
      if (hash != d.content_hash) {
        log->warn(
            "【哈希校验不匹配】文档 (ID: {}) 磁盘文件实际哈希 ({}) 与数据库记录 ({}) "
            "不一致。保留物理文件以防止丢失外部编辑器修改。",
            d.id, hash, d.content_hash);
      }
      d.content = std::move(read.text);
      return;
    }
    recover(d, *chosen, std::move(read));
  }

 private:
  void recover(DocumentRow& d, const stdfs::path& path, fs::TextRead read) {
    auto& log = log_;
    d.content = std::move(read.text);

    auto snapshot = latest_snapshot(d.id);
    if (!snapshot) return;

    const char* reason = read.outcome == fs::ReadOutcome::kMissing  ? "物理手稿文件不存在"
                         : read.outcome == fs::ReadOutcome::kFailed ? "读取物理手稿文件失败"
                                                                    : "物理手稿文件内容为空（可能因意外断电/中途关闭导致写入截断）";
    log->warn("【崩溃自动恢复】检测到异常：{} (文档ID: {})。正在自动从数据库快照中还原内容...", reason, d.id);

    (void)fs::create_dir_all(path.parent_path());
    // An unreadable file (another encoding, say) may hold the writer's only
    // copy of this text: its bytes are kept beside it before the snapshot
    // replaces it, and nothing is replaced when they cannot be kept.
    if (read.outcome == fs::ReadOutcome::kFailed && fs::is_plain_file(path)) {
      auto bytes = fs::read_file_bytes(path);
      if (!bytes) return;
      if (!bytes->empty() && !fs::write_file_beside(path, ".unreadable", *bytes)) return;
    }
    if (!fs::write_file_replacing(path, *snapshot)) return;

    log->info("【崩溃自动恢复】成功从数据库最新快照中修复物理文件: {}", path.string());
    d.content_hash = fs::compute_content_hash(*snapshot);
    d.content = std::move(*snapshot);
  }

  std::optional<std::string> latest_snapshot(const std::string& doc_id) {
    if (!snapshot_stmt_) {
      auto stmt = Statement::prepare(
          db_, "SELECT content FROM snapshots WHERE document_id = ? ORDER BY created_at DESC LIMIT 1");
      if (!stmt) return std::nullopt;
      snapshot_stmt_.emplace(std::move(*stmt));
    }
    Statement& s = *snapshot_stmt_;
    s.reset();
    s.bind_text(1, doc_id);
    std::optional<std::string> content;
    if (s.step() == SQLITE_ROW) content = s.text_if_text(0);
    s.reset();
    return content;
  }

  std::optional<std::string> refusal_;
  const db::ProjectDb& db_;
  const std::string& dir_path_;
  const fs::BinderIndex& binder_;
  std::shared_ptr<spdlog::logger> log_;
  std::optional<Statement> snapshot_stmt_;
};

// The load's result is written as it is read: the arrays of large texts
// (documents, snapshots) go straight into the output, members in key order.
void append_member(std::string& out, const char* key, std::string_view text) {
  out += key;
  append_json_string(out, text);
}

Status append_documents(std::string& out, const db::ProjectDb& db, const std::string& dir_path,
                        const Json& binder) {
  auto stmt = Statement::prepare(
      db, "SELECT id, binder_item_id, storage_path, format, content_hash, last_edited_at, updated_at FROM documents");
  if (!stmt) return fail(stmt.error());
  const fs::BinderIndex index(binder);
  DocumentReader reader(db, dir_path, index);
  out += '[';
  bool first = true;
  for_each_row(*stmt, [&](const Statement& s) {
    RowReader r(s);
    DocumentRow d;
    d.id = r.text(0);
    d.binder_item_id = r.text(1);
    d.storage_path = r.text(2);
    d.format = r.text(3);
    d.content_hash = r.text_or_null(4).value_or("");
    auto edited = r.text_or_null(5);
    auto updated = r.text_or_null(6);
    d.updated_at = edited ? *edited : updated.value_or("");
    if (!r.ok() || reader.refusal()) return;
    reader.fill(d);
    if (!first) out += ',';
    first = false;
    append_member(out, "{\"binderItemId\":", d.binder_item_id);
    append_member(out, ",\"content\":", d.content);
    append_member(out, ",\"contentHash\":", d.content_hash);
    append_member(out, ",\"format\":", d.format);
    append_member(out, ",\"id\":", d.id);
    append_member(out, ",\"storagePath\":", d.storage_path);
    append_member(out, ",\"updatedAt\":", d.updated_at);
    out += '}';
  });
  if (reader.refusal()) return fail("无法加载项目：" + *reader.refusal());
  out += ']';
  return {};
}

Status append_snapshots(std::string& out, const db::ProjectDb& db) {
  auto stmt = Statement::prepare(db, "SELECT id, document_id, title, content, note, created_at FROM snapshots");
  if (!stmt) return fail(stmt.error());
  out += '[';
  bool first = true;
  for_each_row(*stmt, [&](const Statement& s) {
    RowReader r(s);  // types first: a row is written whole or not at all
    for (int col : {0, 1, 2, 3, 5}) r.check_text(col);
    auto note = r.text_or_null(4);
    if (!r.ok()) return;
    if (!first) out += ',';
    first = false;
    append_member(out, "{\"content\":", s.column_view(3));
    append_member(out, ",\"createdAt\":", s.column_view(5));
    append_member(out, ",\"documentId\":", s.column_view(1));
    append_member(out, ",\"id\":", s.column_view(0));
    append_member(out, ",\"note\":", note.value_or(""));
    append_member(out, ",\"title\":", s.column_view(2));
    out += '}';
  });
  out += ']';
  return {};
}

// A JSON member of the stored project: nothing for a text that is not JSON
// (its reader puts its default in its place, as always); a text nested too
// deep refuses the whole load, so that no save writes a default over what
// the folder holds.
Result<std::optional<Json>> stored_json(const std::string& text, const std::string& what) {
  auto value = read_json(text);
  if (value) return std::optional<Json>(std::move(*value));
  if (value.error() == JsonRefusal::kTooDeep) return fail("无法加载项目：" + what + json_too_deep_text() + "。");
  return std::optional<Json>();
}

// The entity of one row, nothing for a row whose columns have the wrong
// types (left out), or the refusal of a stored member.
Result<std::optional<Json>> story_entity_of_row(const Statement& s) {
  RowReader r(s);
  Json entity = Json::object();
  entity["id"] = r.text(0);
  entity["type"] = r.text(1);
  entity["name"] = r.text(2);
  std::string aliases = r.text(3);
  entity["description"] = r.text(4);
  std::string fields = r.text(5);
  entity["projectId"] = r.text_or_null(6).value_or("");
  entity["createdAt"] = r.text_or_null(7).value_or("");
  entity["updatedAt"] = r.text(8);
  if (!r.ok()) return std::optional<Json>();
  const std::string what = "故事设定“" + entity["name"].get<std::string>() + "”的";
  auto parsed_aliases = stored_json(aliases, what + "别名");
  if (!parsed_aliases) return fail(parsed_aliases.error());
  auto parsed_fields = stored_json(fields, what + "字段");
  if (!parsed_fields) return fail(parsed_fields.error());
  entity["aliases"] = parsed_aliases->value_or(Json::array());
  entity["fields"] = parsed_fields->value_or(Json::object());
  return std::optional<Json>(std::move(entity));
}

Status append_story_entities(std::string& out, const db::ProjectDb& db) {
  auto stmt = Statement::prepare(db,
                                 "SELECT id, type, name, aliases_json, description, fields_json, project_id, "
                                 "created_at, updated_at FROM story_entities");
  if (!stmt) return fail(stmt.error());
  out += '[';
  bool first = true;
  Status refused;
  for_each_row(*stmt, [&](const Statement& s) {
    if (!refused) return;
    auto entity = story_entity_of_row(s);
    if (!entity) refused = fail(entity.error());
    if (!entity || !*entity) return;
    if (!first) out += ',';
    first = false;
    append_json(out, **entity);
  });
  if (!refused) return refused;
  out += ']';
  return {};
}

}  // namespace

// The page's own members as the folder keeps them, by key; a pair whose
// text is not JSON is left out, one nested too deep refuses the load.
Result<std::map<std::string, Json, std::less<>>> read_page_values(const db::ProjectDb& db) {
  std::map<std::string, Json, std::less<>> values;
  auto pairs = Statement::prepare(db, "SELECT key, value FROM project_metadata");
  if (!pairs) return values;
  Status refused;
  for_each_row(*pairs, [&](const Statement& s) {
    auto key = s.text_if_text(0);
    auto value = s.text_if_text(1);
    if (!key || !value || !refused) return;
    for (const char* page_key : kPageKeys) {
      if (*key != page_key) continue;
      auto parsed = stored_json(*value, "项目的“" + *key + "”");
      if (!parsed) refused = fail(parsed.error());
      else if (*parsed) values.emplace(*key, std::move(**parsed));
    }
  });
  if (!refused) return fail(refused.error());
  return values;
}

void append_page_value(std::string& out, const std::map<std::string, Json, std::less<>>& values, std::string_view key) {
  auto it = values.find(key);
  if (it == values.end()) return;
  out += ",\"";
  out += key;
  out += "\":";
  append_json(out, it->second);
}

Result<LoadedProject> load_project_with_base(const std::string& dir_path) {
  auto log = logger(kProjectLog);
  log->info("尝试加载项目，物理目录: {}", dir_path);

  stdfs::path db_path = stdfs::path(dir_path) / "project.sqlite";
  const auto db_size = fs::metadata_size(db_path);
  if (!db_size) {
    log->warn("目录不存在有效的 SQLite 数据库: {}", db_path.string());
    return fail("当前文件夹不包含有效的 project.sqlite 数据库，请选择正确的项目目录。");
  }
  // What a write killed half-way left behind (a save ends each of its own).
  if (std::size_t removed = fs::remove_leftover_temporaries(dir_path); removed > 0)
    log->info("已清理上次中断写入留下的临时文件 {} 个", removed);

  auto db = db::open_project_db(dir_path);
  if (!db) return fail(db.error());

  ProjectValues project;
  if (auto st = read_project_values(*db, project); !st) return fail(st.error());
  Json selected = read_selected_item(*db);
  auto binder = read_binder(*db);
  if (!binder) return fail(binder.error());
  const auto read_values = read_page_values(*db);
  if (!read_values) return fail(read_values.error());
  const auto& page_values = *read_values;

  // The result is about as large as the database (snapshot texts) plus the
  // manuscript texts; reserving the first avoids most regrowth.
  std::string out;
  reserve_big_string(out, static_cast<std::size_t>(*db_size) + (1u << 16));
  append_member(out, "{\"author\":", project.author);
  out += ",\"binder\":";
  append_json(out, *binder);
  append_page_value(out, page_values, "dailyWordCounts");
  out += ",\"documents\":";
  if (auto st = append_documents(out, *db, dir_path, *binder); !st) return fail(st.error());
  append_page_value(out, page_values, "globalOutline");
  append_member(out, ",\"id\":", project.id);
  append_page_value(out, page_values, "mainPlotline");
  out += ",\"selectedItemId\":";
  append_json(out, selected);
  out += ",\"snapshots\":";
  if (auto st = append_snapshots(out, *db); !st) return fail(st.error());
  out += ",\"storyEntities\":";
  if (auto st = append_story_entities(out, *db); !st) return fail(st.error());
  out += ",\"targetWordCount\":" + std::to_string(project.target_word_count);
  append_page_value(out, page_values, "timelineThreads");
  append_member(out, ",\"title\":", project.title);
  append_member(out, ",\"updatedAt\":", project.updated_at);
  append_page_value(out, page_values, "worldRules");
  out += '}';

  log->info("项目加载完成！共计加载大纲节点: {} 个", binder->size());
  // The two members as they read back from the text written above.
  std::string base_json;
  append_member(base_json, "{\"id\":", project.id);
  append_member(base_json, ",\"updatedAt\":", project.updated_at);
  base_json += '}';
  return LoadedProject{std::move(out), parse_json(base_json).value_or(Json())};
}

Result<std::string> load_project(const std::string& dir_path) {
  auto loaded = load_project_with_base(dir_path);
  if (!loaded) return fail(loaded.error());
  return std::move(loaded->state_json);
}

}  // namespace app::commands
