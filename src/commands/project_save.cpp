// save_project: one transaction for every row of the state, then the
// manuscript files and project.json.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <optional>
#include <utility>
#include <vector>

#include "commands/bodies.hpp"
#include "commands/after_answer.hpp"
#include "commands/project_changes.hpp"
#include "commands/project_store.hpp"
#include "commands/table_rows.hpp"
#include "db/migrations.hpp"
#include "db/repository.hpp"
#include "fs/emptied_folders.hpp"
#include "fs/file_io.hpp"
#include "fs/file_ops.hpp"
#include "fs/leftover_files.hpp"
#include "fs/project_files.hpp"
#include "platform/os_error.hpp"
#include "util/json_writer.hpp"
#include "util/log.hpp"
#include "util/writer_text.hpp"

namespace app::commands {
namespace {

using db::Statement;

const Json& array_or_empty(const Json& state, std::string_view key) {
  static const Json empty = Json::array();
  const Json* value = json_member(state, key);
  return value && value->is_array() ? *value : empty;
}

// A text member without a copy; the record outlives the statement run.
std::string_view text_view_or(const Json& record, std::string_view key, std::string_view fallback) {
  const Json* value = json_member(record, key);
  return value && value->is_string() ? std::string_view(value->get_ref<const std::string&>()) : fallback;
}

std::string compact_or_null(const Json& record, std::string_view key) {
  const Json* value = json_member(record, key);
  return value ? dump_compact(*value) : "null";
}

// Prepares all statements up front; each is reused for every row.
struct SaveStatements {
  Statement project, meta_id, meta_title, meta_author, meta_target, meta_selected, meta_updated;
  Statement binder, document, entity;

  static Result<SaveStatements> prepare(const db::ProjectDb& db) {
    auto p = [&](const char* sql) { return Statement::prepare(db, sql); };
    auto project = p(
        "INSERT OR REPLACE INTO projects (id, title, author, target_word_count, status, created_at, updated_at)\n"
        "VALUES (?1, ?2, ?3, ?4, 'active', COALESCE((SELECT created_at FROM projects WHERE id = ?1), ?5), ?5)");
    auto meta_id = p("INSERT OR REPLACE INTO project_metadata (key, value) VALUES ('id', ?)");
    auto meta_title = p("INSERT OR REPLACE INTO project_metadata (key, value) VALUES ('title', ?)");
    auto meta_author = p("INSERT OR REPLACE INTO project_metadata (key, value) VALUES ('author', ?)");
    auto meta_target = p("INSERT OR REPLACE INTO project_metadata (key, value) VALUES ('targetWordCount', ?)");
    auto meta_selected = p("INSERT OR REPLACE INTO project_metadata (key, value) VALUES ('selectedItemId', ?)");
    auto meta_updated = p("INSERT OR REPLACE INTO project_metadata (key, value) VALUES ('updatedAt', ?)");
    auto binder = p(
        "INSERT INTO binder_items (id, project_id, parent_id, type, title, synopsis, status, target_word_count, "
        "sort_order, include_in_compile, metadata_json, created_at, updated_at)\n"
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto document = p(
        "INSERT INTO documents (id, binder_item_id, storage_path, format, content_hash, last_edited_at, "
        "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    auto entity = p(
        "INSERT INTO story_entities (id, project_id, type, name, aliases_json, description, fields_json, "
        "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (auto* r : {&project, &meta_id, &meta_title, &meta_author, &meta_target, &meta_selected, &meta_updated,
                    &binder, &document, &entity})
      if (!*r) return fail(r->error());
    return SaveStatements{std::move(*project),  std::move(*meta_id),       std::move(*meta_title),
                          std::move(*meta_author), std::move(*meta_target), std::move(*meta_selected),
                          std::move(*meta_updated), std::move(*binder),    std::move(*document),
                          std::move(*entity)};
  }
};

// The storage_path kept for a document: its item's path with '\' between
// names, else its own stored path when safe, else manuscript/<item id>.md.
std::string storage_path_for(const Json& document, const Json* item, const fs::BinderIndex& index) {
  if (item) {
    auto names = fs::binder_item_relative_path(*item, index);
    if (names) {
      std::string text = fs::storage_path_text(*names);
      if (!text.empty()) return text;
    }
  }
  if (auto names = fs::safe_storage_names(json_text_or(document, "storagePath", ""))) return fs::storage_path_text(*names);
  return "manuscript/" + json_text_or(document, "binderItemId", "") + ".md";
}

// Empties search_index by dropping it and creating it again from the
// program's own definition (never from text the file holds). An FTS5 table
// deletes row by row: it reads every stored row back to
// find the terms to take out of the index and writes delete markers that
// stay in the index until merged away, so a DELETE of a whole book costs
// more than writing it and leaves the file larger after every save. The
// dropped pages are free for the rows inserted next in the same
// transaction, and a rollback brings the old table back.
Status empty_search_index(const db::ProjectDb& db, const char*) {
  if (auto st = db.exec("DROP TABLE search_index"); !st) return st;
  return db.exec(db::kCreateSearchIndex);
}

// The project's own values in a state, with the defaults of missing keys.
struct ProjectFields {
  std::string id, title, author, selected, updated;
  std::int64_t target;

  static ProjectFields of(const Json& state) {
    return {json_text_or(state, "id", ""),
            json_text_or(state, "title", "未命名小说"),
            json_text_or(state, "author", "未命名作者"),
            json_text_or(state, "selectedItemId", ""),
            json_text_or(state, "updatedAt", ""),
            json_int_or(state, "targetWordCount", 100000)};
  }
};

Status write_project_row(Statement& insert, const ProjectFields& p) {
  insert.bind_text(1, p.id);
  insert.bind_text(2, p.title);
  insert.bind_text(3, p.author);
  insert.bind_int(4, p.target);
  insert.bind_text(5, p.updated);
  return insert.run();
}

// The six key-value pairs that repeat the project row, and the page's own
// members the state holds, as JSON texts. A page member the state lacks
// keeps the pair stored before.
Status write_metadata(const db::ProjectDb& db, SaveStatements& s, const ProjectFields& p, const Json& state) {
  const std::pair<Statement*, std::string> pairs[] = {
      {&s.meta_id, p.id},         {&s.meta_title, p.title},       {&s.meta_author, p.author},
      {&s.meta_target, std::to_string(p.target)}, {&s.meta_selected, p.selected}, {&s.meta_updated, p.updated}};
  for (const auto& [stmt, value] : pairs) {
    stmt->bind_text(1, value);
    if (auto st = stmt->run(); !st) return st;
  }
  auto page_pair = Statement::prepare(db, "INSERT OR REPLACE INTO project_metadata (key, value) VALUES (?, ?)");
  if (!page_pair) return fail(page_pair.error());
  for (const char* key : kPageKeys) {
    const Json* value = json_member(state, key);
    if (!value) continue;
    page_pair->bind_text(1, key);
    page_pair->bind_text(2, dump_compact(*value));
    if (auto st = page_pair->run(); !st) return st;
  }
  return {};
}

Status write_binder_items(const db::ProjectDb& db, Statement& insert, const Json& binder, const ProjectFields& p) {
  if (auto st = db.exec("DELETE FROM binder_items"); !st) return st;
  for (const Json& item : binder) {
    insert.bind_text(1, text_view_or(item, "id", ""));
    insert.bind_text(2, text_view_or(item, "projectId", p.id));
    if (auto parent = json_text(item, "parentId")) insert.bind_text(3, *parent);
    else insert.bind_null(3);
    insert.bind_text(4, text_view_or(item, "type", "document"));
    insert.bind_text(5, text_view_or(item, "title", "未命名"));
    insert.bind_text(6, text_view_or(item, "synopsis", ""));
    insert.bind_text(7, text_view_or(item, "status", "todo"));
    insert.bind_int(8, json_int_or(item, "targetWordCount", 0));
    insert.bind_int(9, json_int_or(item, "sortOrder", 1));
    insert.bind_int(10, json_bool_or(item, "includeInCompile", true) ? 1 : 0);
    insert.bind_text(11, text_view_or(item, "metadataJson", "{}"));
    insert.bind_text(12, text_view_or(item, "createdAt", p.updated));
    insert.bind_text(13, text_view_or(item, "updatedAt", p.updated));
    if (auto st = insert.run(); !st) return st;
  }
  return {};
}

// Document rows keep the content hash, not the content: the text lives in
// the manuscript files and the search index.
Status write_documents(const db::ProjectDb& db, Statement& insert, const Json& documents,
                       const fs::BinderIndex& index) {
  if (auto st = db.exec("DELETE FROM documents"); !st) return st;
  for (const Json& document : documents) {
    const std::string item_id = json_text_or(document, "binderItemId", "");
    const std::string edited = json_text_or(document, "updatedAt", "");
    insert.bind_text(1, text_view_or(document, "id", ""));
    insert.bind_text(2, item_id);
    insert.bind_text(3, storage_path_for(document, index.find(item_id), index));
    insert.bind_text(4, text_view_or(document, "format", "markdown"));
    insert.bind_text(5, fs::compute_content_hash(text_view_or(document, "content", "")));
    insert.bind_text(6, edited);
    insert.bind_text(7, edited);
    if (auto st = insert.run(); !st) return st;
  }
  return {};
}

// Snapshots hold the largest texts of a project and rarely change between
// saves, so only the ones that did are written.
Status write_snapshots(const db::ProjectDb& db, const Json& snapshots) {
  static const TableColumns table{"snapshots", {"id", "document_id", "title", "content", "note", "created_at"}};
  TableRows rows;
  for (const Json& snapshot : snapshots)
    rows.add({text_view_or(snapshot, "id", ""), text_view_or(snapshot, "documentId", ""),
              text_view_or(snapshot, "title", ""), text_view_or(snapshot, "content", ""),
              text_view_or(snapshot, "note", ""), text_view_or(snapshot, "createdAt", "")});
  return write_table_rows(db, table, rows, delete_all_rows);
}

Status write_story_entities(const db::ProjectDb& db, Statement& insert, const Json& entities,
                            const std::string& project_id) {
  if (auto st = db.exec("DELETE FROM story_entities"); !st) return st;
  for (const Json& entity : entities) {
    const std::string entity_updated = json_text_or(entity, "updatedAt", "");
    insert.bind_text(1, text_view_or(entity, "id", ""));
    insert.bind_text(2, text_view_or(entity, "projectId", project_id));
    insert.bind_text(3, text_view_or(entity, "type", "character"));
    insert.bind_text(4, text_view_or(entity, "name", ""));
    insert.bind_text(5, compact_or_null(entity, "aliases"));
    insert.bind_text(6, text_view_or(entity, "description", ""));
    insert.bind_text(7, compact_or_null(entity, "fields"));
    insert.bind_text(8, text_view_or(entity, "createdAt", entity_updated));
    insert.bind_text(9, entity_updated);
    if (auto st = insert.run(); !st) return st;
  }
  return {};
}

// The whole index: one row per outline item (its synopsis), per story
// entity (aliases, description and fields) and per document of an item (its
// text under the item's title). An autosave usually changes one chapter, and
// only the rows that changed are written again.
Status write_search_index(const db::ProjectDb& db, const Json& binder, const Json& entities, const Json& documents,
                          const fs::BinderIndex& index) {
  static const TableColumns table{"search_index", {"item_id", "type", "title", "body"}};
  TableRows rows;
  for (const Json& item : binder)
    rows.add({text_view_or(item, "id", ""), text_view_or(item, "type", ""), text_view_or(item, "title", ""),
              text_view_or(item, "synopsis", "")});
  for (const Json& entity : entities)
    rows.add({text_view_or(entity, "id", ""), text_view_or(entity, "type", "entity"), text_view_or(entity, "name", ""),
              rows.keep(compact_or_null(entity, "aliases") + " " + json_text_or(entity, "description", "") + " " +
                        compact_or_null(entity, "fields"))});
  for (const Json& document : documents) {
    const Json* item = index.find(json_text_or(document, "binderItemId", ""));
    if (!item) continue;
    // The index holds the text as the writer sees it, so a search for
    // "AT&T" finds it and no search for "amp" or a tag name does.
    rows.add({text_view_or(*item, "id", ""), "document", text_view_or(*item, "title", ""),
              rows.keep(writer_text(text_view_or(document, "content", "")))});
  }
  return write_table_rows(db, table, rows, empty_search_index);
}

}  // namespace

Result<Json> parse_state(const std::string& state_json) {
  auto state = read_json(state_json);
  if (state) return std::move(*state);
  if (state.error() == JsonRefusal::kTooDeep) return fail(json_too_deep_text());
  // The parser's own words for what is wrong, as the error text.
  try {
    (void)Json::parse(state_json);
  } catch (const Json::exception& e) {
    return fail(e.what());
  }
  return fail("invalid JSON");
}

namespace {

// The folder a failed manuscript write names. A refused permission (or a
// read-only mount) belongs to the folder that refused: a volume's folder
// may refuse while the project folder takes writes. A full disk is the
// project's disk, named by the project folder.
std::string failed_folder(int error_number, const std::string& dir_path, const std::filesystem::path& refused) {
  if (platform::write_fault(error_number) == platform::WriteFault::kDiskFull || refused.empty()) return dir_path;
  return refused.string();
}

// Writes one document's text to its item's file, unless the file already
// holds exactly that text; logs and returns the error text of a failure.
Status write_manuscript(const std::string& dir_path, const Json& item, const fs::BinderIndex& index,
                        std::string_view content) {
  auto log = logger(kProjectLog);
  auto path = fs::binder_item_physical_path(dir_path, item, index);
  if (!path) {
    log->error("保存正文路径校验拒绝: {}", path.error());
    return fail(path.error());
  }
  if (auto st = fs::refuse_links_below(dir_path, *path); !st) {
    log->error("拒绝经过符号链接保存正文 {}: {}", fs::quoted_path(*path), st.error());
    return fail(st.error());
  }
  if (auto st = fs::ensure_parent_dir(*path); !st) {
    log->error("无法创建物理手稿父文件夹 {}: {}", fs::quoted_path(path->parent_path()), st.error().cause);
    const int err = st.error().error_number;
    return fail("无法创建手稿卷目录: " +
                platform::write_failure_text(err, failed_folder(err, dir_path, fs::deepest_existing(path->parent_path())),
                                             st.error().cause));
  }
  if (fs::file_holds_bytes(*path, content)) return {};
  if (auto st = fs::write_file_replacing(*path, content); !st) {
    const int err = st.error().error_number;
    const std::string cause =
        platform::write_failure_text(err, failed_folder(err, dir_path, path->parent_path()), st.error().cause);
    if (st.error().stage == fs::WriteFailure::kCreate) {
      log->error("创建章节文件失败 {}: {}", fs::quoted_path(*path), st.error().cause);
      return fail("创建物理手稿章节文件失败: " + cause);
    }
    log->error("无法写入物理手稿正文 {}: {}", fs::quoted_path(*path), st.error().cause);
    return fail("保存手稿章节文件失败: " + cause);
  }
  return {};
}

// Writes each document's text to its item's file, in array order. A file
// that fails does not keep the later documents from their files: all are
// tried, and the first failure's error text is returned.
Status write_manuscripts(const std::string& dir_path, const Json& state, const fs::BinderIndex& index) {
  Status first = {};
  for (const Json& document : array_or_empty(state, "documents")) {
    auto item_id = json_text(document, "binderItemId");
    if (!item_id) continue;
    const Json* item = index.find(*item_id);
    if (!item) continue;
    auto st = write_manuscript(dir_path, *item, index, text_view_or(document, "content", ""));
    if (!st && first) first = std::move(st);
  }
  return first;
}

// The file of each document that has an item, in array order; none when
// a path is refused or two documents share one (the whole pass then
// decides, as a save of the whole state does).
std::optional<std::vector<std::pair<const Json*, std::filesystem::path>>> document_files(
    const std::string& dir_path, const Json& documents, const fs::BinderIndex& index) {
  std::vector<std::pair<const Json*, std::filesystem::path>> files;
  std::unordered_set<std::string> seen;
  for (const Json& document : documents) {
    auto item_id = json_text(document, "binderItemId");
    const Json* item = item_id ? index.find(*item_id) : nullptr;
    if (!item) continue;
    auto path = fs::binder_item_physical_path(dir_path, *item, index);
    if (!path || !seen.insert(path->string()).second) return std::nullopt;
    files.emplace_back(&document, std::move(*path));
  }
  return files;
}

// Writes the files whose text or place differs from what the base's save
// left; the rest already hold their text.
Status write_changed_manuscripts(const std::string& dir_path, const Json& base, const Json& state,
                                 const fs::BinderIndex& index) {
  const Json& documents = array_or_empty(state, "documents");
  const fs::BinderIndex old_index(array_or_empty(base, "binder"));
  auto files = document_files(dir_path, documents, index);
  auto old_files = document_files(dir_path, array_or_empty(base, "documents"), old_index);
  if (!files || !old_files) return write_manuscripts(dir_path, state, index);
  std::unordered_map<std::string_view, std::pair<const Json*, const std::filesystem::path*>> old_by_id;
  for (const auto& [document, path] : *old_files)
    if (!old_by_id.emplace(text_view_or(*document, "id", ""), std::make_pair(document, &path)).second)
      return write_manuscripts(dir_path, state, index);
  Status first = {};
  for (const auto& [document, path] : *files) {
    const std::string_view content = text_view_or(*document, "content", "");
    auto old = old_by_id.find(text_view_or(*document, "id", ""));
    if (old != old_by_id.end() && *old->second.second == path &&
        text_view_or(*old->second.first, "content", "") == content)
      continue;
    const Json* item = index.find(json_text_or(*document, "binderItemId", ""));
    auto st = write_manuscript(dir_path, *item, index, content);
    if (!st && first) first = std::move(st);
  }
  return first;
}

// An item's manuscript file as the database recorded it before this save:
// its path and the content hash of the text the save wrote there.
struct RecordedFile {
  std::string path;
  std::string hash;
};

// Each item's recorded file, by item id. A database that cannot be read
// gives none: nothing is removed.
std::unordered_map<std::string, RecordedFile> recorded_files(const db::ProjectDb& db) {
  std::unordered_map<std::string, RecordedFile> files;
  auto read = Statement::prepare(db, "SELECT binder_item_id, storage_path, content_hash FROM documents");
  if (!read) return files;
  while (read->step() == SQLITE_ROW)
    files.emplace(read->column_text(0), RecordedFile{read->column_text(1), read->column_text(2)});
  return files;
}

// Whether the file holds exactly the text whose hash was recorded for it.
bool holds_recorded_text(const std::filesystem::path& p, const std::string& hash) {
  auto bytes = fs::read_file_bytes(p);
  return bytes && fs::compute_content_hash(*bytes) == hash;
}

// Whether `names` below dir_path lead to a plain file through no link.
bool plain_file_without_links(const std::string& dir_path, const std::vector<std::string>& names) {
  std::filesystem::path p(dir_path);
  for (const auto& name : names) {
    p /= name;
    if (fs::is_link(p)) return false;
  }
  return fs::is_plain_file(p);
}

// A renumbered or renamed item gets a file under its new name; the file it
// used before is removed once the new one holds the item's text, so the
// manuscript folder keeps no stale copy of every chapter under old numbers
// or titles. The old file must hold that same text, or exactly the text the
// last save wrote there (a title and its text changed in one save: an
// empty new chapter renamed as the writer starts typing). A file another
// document now uses, one outside the manuscript and note folders, one
// reached through a link, or one changed outside the program stays where it
// is. A folder of a renamed volume or unit that this leaves empty goes too.
// A failure to remove is logged, not reported: the project is saved.
void remove_replaced_files(const std::string& dir_path, const Json& state, const fs::BinderIndex& index,
                           const std::unordered_map<std::string, RecordedFile>& recorded) {
  auto log = logger(kProjectLog);
  struct Written {
    std::filesystem::path path;
    std::string_view content;
    const RecordedFile* old;
  };
  std::vector<Written> written;
  std::unordered_set<std::string> in_use;
  for (const Json& document : array_or_empty(state, "documents")) {
    auto item_id = json_text(document, "binderItemId");
    if (!item_id) continue;
    const Json* item = index.find(*item_id);
    if (!item) continue;
    auto path = fs::binder_item_physical_path(dir_path, *item, index);
    if (!path) continue;
    in_use.insert(path->string());
    auto old = recorded.find(*item_id);
    if (old != recorded.end()) written.push_back({*path, text_view_or(document, "content", ""), &old->second});
  }
  std::vector<std::vector<std::string>> removed;
  for (const Written& w : written) {
    auto names = fs::safe_storage_names(w.old->path);
    if (!names || ((*names)[0] != "manuscript" && (*names)[0] != "notes")) continue;
    const std::filesystem::path old_path = fs::join_names(dir_path, *names);
    if (in_use.count(old_path.string()) || !plain_file_without_links(dir_path, *names)) continue;
    if (!fs::file_holds_bytes(w.path, w.content)) continue;
    if (!fs::file_holds_bytes(old_path, w.content) && !holds_recorded_text(old_path, w.old->hash)) continue;
    if (auto st = fs::remove_entry(old_path); !st)
      log->warn("无法删除旧的手稿文件 {}: {}", fs::quoted_path(old_path), st.error());
    else removed.push_back(std::move(*names));
  }
  for (const auto& failure : fs::remove_emptied_folders(dir_path, removed))
    log->warn("无法删除空的手稿文件夹 {}: {}", fs::quoted_path(failure.folder), failure.cause);
}

// Writing a state over the one a save left in the folder: only the rows
// and files that differ, each as a save of the whole state would write it.

// Positions whose elements differ, and those past the shorter list's end.
template <class Same>
std::vector<std::size_t> changed_positions(std::size_t old_count, std::size_t new_count, Same same) {
  std::vector<std::size_t> out;
  for (std::size_t k = 0; k < new_count; ++k)
    if (k >= old_count || !same(k)) out.push_back(k);
  return out;
}

bool many(const std::vector<std::size_t>& positions, std::size_t count) { return positions.size() > count / 8 + 8; }

// Whether some item's row takes a value from the state itself (the project
// id, or the state's time for a missing creation or change time).
bool binder_rows_need_state(const Json& binder) {
  for (const Json& item : binder)
    if (!json_text(item, "projectId") || !json_text(item, "createdAt") || !json_text(item, "updatedAt")) return true;
  return false;
}

bool entity_rows_need_state(const Json& entities) {
  for (const Json& entity : entities)
    if (!json_text(entity, "projectId")) return true;
  return false;
}

std::vector<std::string> document_row(const Json& document, const fs::BinderIndex& index) {
  const std::string item_id = json_text_or(document, "binderItemId", "");
  const std::string edited = json_text_or(document, "updatedAt", "");
  return {json_text_or(document, "id", ""), item_id, storage_path_for(document, index.find(item_id), index),
          json_text_or(document, "format", "markdown"),
          fs::compute_content_hash(text_view_or(document, "content", "")), edited, edited};
}

// One row of the search index and what it is made of.
struct IndexRow {
  enum Group { kItem, kEntity, kDocument } group;
  const Json* record;
  const Json* item;  // the document's item
};

std::vector<IndexRow> index_rows(const Json& binder, const Json& entities, const Json& documents,
                                 const fs::BinderIndex& index) {
  std::vector<IndexRow> rows;
  for (const Json& item : binder) rows.push_back({IndexRow::kItem, &item, &item});
  for (const Json& entity : entities) rows.push_back({IndexRow::kEntity, &entity, nullptr});
  for (const Json& document : documents)
    if (const Json* item = index.find(json_text_or(document, "binderItemId", "")))
      rows.push_back({IndexRow::kDocument, &document, item});
  return rows;
}

bool same_index_row(const IndexRow& a, const IndexRow& b) {
  if (a.group != b.group || *a.record != *b.record) return false;
  return a.group != IndexRow::kDocument || (text_view_or(*a.item, "id", "") == text_view_or(*b.item, "id", "") &&
                                            text_view_or(*a.item, "title", "") == text_view_or(*b.item, "title", ""));
}

std::vector<std::string> index_row_values(const IndexRow& row) {
  const Json& r = *row.record;
  switch (row.group) {
    case IndexRow::kItem:
      return {json_text_or(r, "id", ""), json_text_or(r, "type", ""), json_text_or(r, "title", ""),
              json_text_or(r, "synopsis", "")};
    case IndexRow::kEntity:
      return {json_text_or(r, "id", ""), json_text_or(r, "type", "entity"), json_text_or(r, "name", ""),
              compact_or_null(r, "aliases") + " " + json_text_or(r, "description", "") + " " +
                  compact_or_null(r, "fields")};
    case IndexRow::kDocument:
      return {json_text_or(*row.item, "id", ""), "document", json_text_or(*row.item, "title", ""),
              writer_text(text_view_or(r, "content", ""))};
  }
  return {};
}

Status write_changed_rows(const db::ProjectDb& db, const Json& base, const Json& state) {
  auto prepared = SaveStatements::prepare(db);
  if (!prepared) return fail(prepared.error());
  SaveStatements& s = *prepared;
  const ProjectFields project = ProjectFields::of(state);
  const ProjectFields before = ProjectFields::of(base);
  const Json& binder = array_or_empty(state, "binder");
  const Json& documents = array_or_empty(state, "documents");
  const Json& snapshots = array_or_empty(state, "snapshots");
  const Json& entities = array_or_empty(state, "storyEntities");
  const Json& old_binder = array_or_empty(base, "binder");
  const Json& old_documents = array_or_empty(base, "documents");
  const Json& old_snapshots = array_or_empty(base, "snapshots");
  const Json& old_entities = array_or_empty(base, "storyEntities");
  const fs::BinderIndex index(binder), old_index(old_binder);
  const bool same_binder = binder == old_binder;
  const bool same_id = project.id == before.id;

  if (auto st = write_project_row(s.project, project); !st) return st;
  if (auto st = write_metadata(db, s, project, state); !st) return st;

  if (!same_binder || (binder_rows_need_state(binder) && (!same_id || project.updated != before.updated)))
    if (auto st = write_binder_items(db, s.binder, binder, project); !st) return st;

  if (!same_binder || documents.size() != old_documents.size()) {
    if (auto st = write_documents(db, s.document, documents, index); !st) return st;
  } else {
    static const TableColumns table{
        "documents",
        {"id", "binder_item_id", "storage_path", "format", "content_hash", "last_edited_at", "updated_at"}};
    auto changed = changed_positions(old_documents.size(), documents.size(),
                                     [&](std::size_t k) { return documents[k] == old_documents[k]; });
    if (auto st = write_rows_at(db, table, changed, old_documents.size(), documents.size(),
                                [&](std::size_t k) { return document_row(documents[k], index); });
        !st)
      return st;
  }

  auto changed_snapshots = changed_positions(old_snapshots.size(), snapshots.size(),
                                             [&](std::size_t k) { return snapshots[k] == old_snapshots[k]; });
  if (many(changed_snapshots, snapshots.size())) {
    if (auto st = write_snapshots(db, snapshots); !st) return st;
  } else {
    static const TableColumns table{"snapshots", {"id", "document_id", "title", "content", "note", "created_at"}};
    auto row = [&](std::size_t k) -> std::vector<std::string> {
      const Json& r = snapshots[k];
      return {json_text_or(r, "id", ""),    json_text_or(r, "documentId", ""), json_text_or(r, "title", ""),
              json_text_or(r, "content", ""), json_text_or(r, "note", ""),     json_text_or(r, "createdAt", "")};
    };
    if (auto st = write_rows_at(db, table, changed_snapshots, old_snapshots.size(), snapshots.size(), row); !st)
      return st;
  }

  if (entities != old_entities || (!same_id && entity_rows_need_state(entities)))
    if (auto st = write_story_entities(db, s.entity, entities, project.id); !st) return st;

  const auto rows = index_rows(binder, entities, documents, index);
  const auto old_rows = index_rows(old_binder, old_entities, old_documents, old_index);
  auto changed_index = changed_positions(old_rows.size(), rows.size(),
                                         [&](std::size_t k) { return same_index_row(rows[k], old_rows[k]); });
  if (many(changed_index, rows.size())) return write_search_index(db, binder, entities, documents, index);
  static const TableColumns table{"search_index", {"item_id", "type", "title", "body"}};
  return write_rows_at(db, table, changed_index, old_rows.size(), rows.size(),
                       [&](std::size_t k) { return index_row_values(rows[k]); });
}

}  // namespace

Status write_state_rows(const db::ProjectDb& db, const Json& state) {
  auto prepared = SaveStatements::prepare(db);
  if (!prepared) return fail(prepared.error());
  SaveStatements& s = *prepared;

  const ProjectFields project = ProjectFields::of(state);
  const Json& binder = array_or_empty(state, "binder");
  const Json& documents = array_or_empty(state, "documents");
  const Json& snapshots = array_or_empty(state, "snapshots");
  const Json& entities = array_or_empty(state, "storyEntities");
  const fs::BinderIndex index(binder);

  if (auto st = write_project_row(s.project, project); !st) return st;
  if (auto st = write_metadata(db, s, project, state); !st) return st;
  if (auto st = write_binder_items(db, s.binder, binder, project); !st) return st;
  if (auto st = write_documents(db, s.document, documents, index); !st) return st;
  if (auto st = write_snapshots(db, snapshots); !st) return st;
  if (auto st = write_story_entities(db, s.entity, entities, project.id); !st) return st;
  return write_search_index(db, binder, entities, documents, index);
}

std::string project_json_text(const Json& state) {
  if (state.is_null()) return project_json_text(Json::object());
  const Json* documents = json_member(state, "documents");
  if (!state.is_object() || (documents && !documents->is_array())) return dump_pretty(state);
  // Written member by member so the texts are never copied: the documents
  // go without theirs, everything else as it is.
  std::string out = "{\n";
  bool first = true;
  auto member = [&](const std::string& key) {
    if (!first) out += ",\n";
    first = false;
    out += "  ";
    append_json_string(out, key);
    out += ": ";
  };
  auto documents_without_texts = [](const Json& list) {
    Json out = Json::array();
    for (const Json& document : list) {
      if (!document.is_object() && !document.is_null()) {
        out.push_back(document);
        continue;
      }
      Json copy = Json::object();
      if (document.is_object())
        for (auto it = document.begin(); it != document.end(); ++it)
          if (it.key() != "content") copy[it.key()] = it.value();
      copy["content"] = "";
      out.push_back(std::move(copy));
    }
    return out;
  };
  bool documents_written = false;
  auto write_documents = [&] {
    member("documents");
    if (documents) append_json(out, documents_without_texts(*documents), 2, 1);
    else out += "null";
    documents_written = true;
  };
  for (auto it = state.begin(); it != state.end(); ++it) {
    if (!documents_written && it.key() > std::string("documents")) write_documents();
    if (it.key() == "documents") {
      write_documents();
      continue;
    }
    member(it.key());
    append_json(out, it.value(), 2, 1);
  }
  if (!documents_written) write_documents();
  out += "\n}";
  return out;
}

namespace {

// Runs `write_rows` in one deferred transaction: committed whole, or rolled
// back with its error.
// A full disk or a refused permission is named with the folder; the cause
// is read before a rollback replaces the connection's last error.
template <typename WriteRows>
Status in_save_transaction(const std::string& dir_path, const db::ProjectDb& db, WriteRows write_rows) {
  auto log = logger(kProjectLog);
  auto cause = [&](const std::string& text) { return platform::write_failure_text(db.system_error(), dir_path, text); };
  if (auto st = db.exec("BEGIN DEFERRED"); !st) {
    log->error("开启保存事务失败: {}", st.error());
    return fail("保存事务开启失败: " + cause(st.error()));
  }
  if (auto st = write_rows(); !st) {
    std::string text = cause(st.error());
    db::rollback_if_open(db);
    return fail(std::move(text));
  }
  if (auto st = db.exec("COMMIT"); !st) {
    std::string text = cause(st.error());
    db::rollback_if_open(db);
    log->error("提交保存事务失败: {}", st.error());
    return fail("提交数据库写入事务失败: " + text);
  }
  return {};
}

}  // namespace

Status write_project(const std::string& dir_path, const db::ProjectDb& db, const Json& state) {
  auto log = logger(kProjectLog);
  const auto recorded = recorded_files(db);
  if (auto st = in_save_transaction(dir_path, db, [&] { return write_state_rows(db, state); }); !st) return st;

  const fs::BinderIndex index(array_or_empty(state, "binder"));
  if (auto st = write_manuscripts(dir_path, state, index); !st) return st;
  remove_replaced_files(dir_path, state, index, recorded);

  log->info("项目物理与 SQLite 数据库数据同步保存成功！");
  return {};
}

Status write_project_changes(const std::string& dir_path, const db::ProjectDb& db, const Json& base,
                             const Json& state) {
  auto log = logger(kProjectLog);
  const auto recorded = recorded_files(db);
  if (auto st = in_save_transaction(dir_path, db, [&] { return write_changed_rows(db, base, state); }); !st) return st;

  const fs::BinderIndex index(array_or_empty(state, "binder"));
  if (auto st = write_changed_manuscripts(dir_path, base, state, index); !st) return st;
  remove_replaced_files(dir_path, state, index, recorded);

  log->info("项目物理与 SQLite 数据库数据同步保存成功！");
  return {};
}

Status save_project(const std::string& dir_path, const std::string& state_json) {
  auto log = logger(kProjectLog);
  if (!fs::path_metadata_readable(dir_path)) {
    log->error("保存失败：项目目录不存在 {}", dir_path);
    return fail("项目目录不存在！");
  }
  // A save of the changes alone follows a load or a whole save in this run,
  // which already did this.
  fs::remove_leftover_temporaries(dir_path);

  auto db = db::open_project_db(dir_path);
  if (!db) return fail(db.error());

  auto state = parse_state(state_json);
  if (!state) {
    log->error("反序列化前端传来的 ProjectState 失败: {}", state.error());
    return fail("JSON解析失败: " + state.error());
  }

  auto st = write_project(dir_path, *db, *state);
  // The folder now holds this state: the next save may send only what
  // changed since. After a failure the folder is in no known state.
  if (st) {
    auto kept = std::make_shared<const Json>(std::move(*state));
    write_project_json_after_answer(dir_path, kept);
    remember_saved_state(dir_path, std::move(kept));
  } else {
    forget_saved_state(dir_path);
  }
  return st;
}

void write_project_json_after_answer(const std::string& dir_path, std::shared_ptr<const Json> state) {
  after_answer([path = std::filesystem::path(dir_path) / "project.json", state = std::move(state)] {
    try {
      (void)fs::write_file_replacing(path, project_json_text(*state));
    } catch (const std::exception&) {
      // As a failed write: the project is saved without its copy.
    }
  });
}

}  // namespace app::commands
