// create_project: validates and prepares the folder, writes the template in
// one transaction, then its folders and files and project.json.
#include "commands/project_create.hpp"

#include <algorithm>
#include <chrono>

#include "commands/bodies.hpp"
#include "commands/data_root.hpp"
#include "commands/project_folders.hpp"
#include "commands/project_store.hpp"
#include "db/repository.hpp"
#include "fs/file_io.hpp"
#include "fs/file_ops.hpp"
#include "fs/project_files.hpp"
#include "util/log.hpp"

namespace app::commands {
namespace {

namespace stdfs = std::filesystem;

// Builds a new project from a fixed starter template: one volume, one unit within it, one chapter
// within that, and a separate note. The same ids, timestamp and content hashes feed three outputs
// that must agree: the database rows, the JSON state and the Markdown files. The rows are
// committed before the manuscript and note files are written, and project.json comes last. A
// failure at any step ends the run with an error text; on success the caller receives the state as
// pretty-printed JSON.
constexpr const char* kVolumeTitle = "第一卷";
constexpr const char* kUnitTitle = "第一单元";
constexpr const char* kChapterTitle = "第一章";
constexpr const char* kNoteTitle = "灵感抽屉";
// Serves as the note's synopsis, its file content and the input of its hash. The SQL below spells
// out the same text for the binder and search rows, so a change here has to be made there too.
constexpr const char* kNoteText = "临时存放对白、桥段、设定和伏笔。";
// The number in these folder and file names equals the item's sort_order in the template: 1 for
// the volume, unit and chapter, 2 for the note.
constexpr const char* kVolumeFolder = "卷_1_第一卷";
constexpr const char* kUnitFolder = "单元_1_第一单元";
constexpr const char* kChapterFile = "章_1_第一章.md";
constexpr const char* kNoteFile = "笔记_2_灵感抽屉.md";
// Relative to the project folder and joined with '/'. It must spell the same path that
// write_template_files builds from the folder and file constants, since the documents row and the
// JSON state locate the text through it.
constexpr const char* kChapterStoragePath = "manuscript/卷_1_第一卷/单元_1_第一单元/章_1_第一章.md";
constexpr const char* kNoteStoragePath = "notes/笔记_2_灵感抽屉.md";

// Microseconds since the epoch, with a clock set before it read as 0, so an id never contains a
// minus sign.
std::int64_t system_micros() {
  using namespace std::chrono;
  auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  return micros < 0 ? 0 : micros;
}

// create_project fills this by position from template_ids, so reordering the fields changes which
// id each item gets.
struct TemplateIds {
  std::string project, chapter, volume, unit, note, chapter_doc, note_doc;
};

// The template rows, inside the open transaction; the database's message on
// the first failing statement.
Status insert_template_rows(const db::ProjectDb& db, const TemplateIds& id, const std::string& title,
                            const std::string& now, const std::string& chapter_hash, const std::string& note_hash) {
  // `sql` only borrows its text: the strings built below must outlive the `rows` array. `values`
  // holds one entry per '?', in order.
  struct Row {
    const char* sql;
    std::vector<std::string> values;
  };
  const std::string binder_insert =
      "INSERT INTO binder_items (id, project_id, parent_id, type, title, synopsis, status, target_word_count, "
      "sort_order, include_in_compile, metadata_json, created_at, updated_at) ";
  // A volume has no parent, hence the literal NULL; the unit and chapter statements take their
  // parent's id as a third parameter instead.
  const std::string volume_sql = binder_insert + "VALUES (?, ?, NULL, 'volume', '第一卷', '', 'todo', 40000, 1, 1, '{}', ?, ?)";
  const std::string unit_sql = binder_insert + "VALUES (?, ?, ?, 'scene', '第一单元', '', 'todo', 15000, 1, 1, '{}', ?, ?)";
  const std::string chapter_sql = binder_insert + "VALUES (?, ?, ?, 'chapter', '第一章', '', 'draft', 3000, 1, 1, '{}', ?, ?)";
  const std::string note_sql = binder_insert +
      "VALUES (?, ?, NULL, 'note', '灵感抽屉', '临时存放对白、桥段、设定和伏笔。', 'idea', 0, 2, 1, '{}', ?, ?)";
  const char* document_sql =
      "INSERT INTO documents (id, binder_item_id, storage_path, format, content_hash, last_edited_at, updated_at) "
      "VALUES (?, ?, ?, 'markdown', ?, ?, ?)";
  // Parents come before their children: volume, unit, chapter, then the documents that point at
  // binder items. Titles, targets and statuses repeat those in template_state and must change
  // together with them.
  const Row rows[] = {
      {"INSERT OR REPLACE INTO projects (id, title, author, target_word_count, status, created_at, updated_at) "
       "VALUES (?, ?, '未命名作者', 100000, 'active', ?, ?)",
       {id.project, title, now, now}},
      {"INSERT OR REPLACE INTO project_metadata (key, value) VALUES ('id', ?)", {id.project}},
      {"INSERT OR REPLACE INTO project_metadata (key, value) VALUES ('title', ?)", {title}},
      {"INSERT OR REPLACE INTO project_metadata (key, value) VALUES ('author', '未命名作者')", {}},
      {"INSERT OR REPLACE INTO project_metadata (key, value) VALUES ('targetWordCount', '100000')", {}},
      {"INSERT OR REPLACE INTO project_metadata (key, value) VALUES ('selectedItemId', ?)", {id.chapter}},
      {"INSERT OR REPLACE INTO project_metadata (key, value) VALUES ('updatedAt', ?)", {now}},
      {volume_sql.c_str(), {id.volume, id.project, now, now}},
      {unit_sql.c_str(), {id.unit, id.project, id.volume, now, now}},
      {chapter_sql.c_str(), {id.chapter, id.project, id.unit, now, now}},
      {note_sql.c_str(), {id.note, id.project, now, now}},
      {document_sql, {id.chapter_doc, id.chapter, kChapterStoragePath, chapter_hash, now, now}},
      {document_sql, {id.note_doc, id.note, kNoteStoragePath, note_hash, now, now}},
      {"INSERT INTO search_index (item_id, type, title, body) VALUES (?, 'volume', '第一卷', '')", {id.volume}},
      {"INSERT INTO search_index (item_id, type, title, body) VALUES (?, 'scene', '第一单元', '')", {id.unit}},
      {"INSERT INTO search_index (item_id, type, title, body) VALUES (?, 'chapter', '第一章', '')", {id.chapter}},
      {"INSERT INTO search_index (item_id, type, title, body) VALUES (?, 'note', '灵感抽屉', "
       "'临时存放对白、桥段、设定和伏笔。')",
       {id.note}},
  };
  for (const Row& row : rows) {
    auto statement = db::Statement::prepare(db, row.sql);
    if (!statement) return fail(statement.error());
    // SQLite numbers parameters from 1, so values[0] goes to parameter 1.
    for (std::size_t i = 0; i < row.values.size(); ++i) statement->bind_text(static_cast<int>(i + 1), row.values[i]);
    if (auto done = statement->run(); !done) return done;
  }
  return {};
}

// `parent` is Json rather than a string so that top-level items can pass nullptr and get a JSON
// null.
Json binder_item(const std::string& id, const Json& parent, const char* type, const char* title, const char* synopsis,
                 const char* status, int target, int sort_order, const std::string& project, const std::string& now) {
  return {{"id", id},
          {"parentId", parent},
          {"type", type},
          {"title", title},
          {"synopsis", synopsis},
          {"status", status},
          {"targetWordCount", target},
          {"sortOrder", sort_order},
          {"projectId", project},
          {"includeInCompile", true},
          {"metadataJson", "{}"},
          {"createdAt", now},
          {"updatedAt", now}};
}

// The JSON state carries the text itself in `content`, whereas the documents row stores only the
// path and the hash.
Json document(const std::string& id, const std::string& item, const char* content, const char* path,
              const std::string& hash, const std::string& now) {
  return {{"id", id},         {"binderItemId", item}, {"content", content}, {"storagePath", path},
          {"format", "markdown"}, {"contentHash", hash},  {"updatedAt", now}};
}

Json template_state(const TemplateIds& id, const std::string& title, const std::string& now,
                    const std::string& chapter_hash, const std::string& note_hash) {
  // Braced pairs that start with a string become object members. The binder and documents lists
  // hold whole objects instead, so they become arrays, even the documents list with its two
  // elements.
  return {
      {"id", id.project},
      {"title", title},
      {"author", "未命名作者"},
      {"targetWordCount", 100000},
      {"selectedItemId", id.chapter},
      {"binder",
       {binder_item(id.volume, nullptr, "volume", kVolumeTitle, "", "todo", 40000, 1, id.project, now),
        binder_item(id.unit, id.volume, "scene", kUnitTitle, "", "todo", 15000, 1, id.project, now),
        binder_item(id.chapter, id.unit, "chapter", kChapterTitle, "", "draft", 3000, 1, id.project, now),
        binder_item(id.note, nullptr, "note", kNoteTitle, kNoteText, "idea", 0, 2, id.project, now)}},
      {"documents",
       {document(id.chapter_doc, id.chapter, "", kChapterStoragePath, chapter_hash, now),
        document(id.note_doc, id.note, kNoteText, kNoteStoragePath, note_hash, now)}},
      {"snapshots", Json::array()},
      {"storyEntities", Json::array()},
      {"updatedAt", now},
  };
}

// Creates the template's folders and files; the error text on failure.
Status write_template_files(const stdfs::path& dir) {
  auto log = logger(kProjectLog);
  auto logged = [&](std::string text) {
    log->error("{}", text);
    return fail(std::move(text));
  };
  const stdfs::path volume = dir / "manuscript" / kVolumeFolder;
  const stdfs::path unit = volume / kUnitFolder;
  // `unit` lies inside `volume`; creating them in two steps lets a failure name the level that
  // failed.
  if (auto made = fs::create_dir_all(volume); !made) return logged("物理卷文件夹创建失败: " + made.error());
  if (auto made = fs::create_dir_all(unit); !made) return logged("物理单元文件夹创建失败: " + made.error());
  if (auto written = fs::write_file_replacing(unit / kChapterFile, ""); !written) {
    return logged("物理第一章文件创建失败: " + written.error().cause);
  }
  // The notes folder is not created here, so it must exist before this call.
  if (auto written = fs::write_file_replacing(dir / "notes" / kNoteFile, kNoteText); !written) {
    if (written.error().stage == fs::WriteFailure::kCreate) {
      return logged("物理笔记文件创建失败: " + written.error().cause);
    }
    return fail(written.error().cause);
  }
  return {};
}

}  // namespace

// Returns seven distinct, strictly increasing ids even when the clock stands still or steps back.
// Readings of 500, 500 and 400 give id-500, id-501 and id-502.
std::vector<std::string> template_ids(const std::function<std::int64_t()>& micros_now) {
  std::vector<std::string> ids;
  // Starts below the lowest clamped reading, so a first reading of 0 is kept as it is.
  std::int64_t previous = -1;
  for (int i = 0; i < 7; ++i) {
    std::int64_t micros = std::max<std::int64_t>(micros_now(), 0);
    if (micros <= previous) micros = previous + 1;
    previous = micros;
    ids.push_back("id-" + std::to_string(micros));
  }
  return ids;
}

Result<std::string> create_project(const std::string& dir_path, const std::string& title) {
  auto log = logger(kProjectLog);
  log->info("开始在路径 {} 创建项目: {}", dir_path, title);
  // Comes first, so a refused path leaves nothing created on disk.
  if (auto valid = validate_data_root(dir_path); !valid) return fail(valid.error());
  if (!fs::path_metadata_readable(dir_path)) {
    if (auto made = fs::create_dir_all(dir_path); !made) {
      log->error("创建项目主目录失败: {}", made.error());
      return fail("创建项目目录失败: " + made.error());
    }
  }
  if (auto subdirs = create_project_subdirs(dir_path); !subdirs) return fail(subdirs.error());
  auto db = db::open_project_db(dir_path);
  if (!db) return fail(db.error());

  const auto ids = template_ids(system_micros);
  const TemplateIds id{ids[0], ids[1], ids[2], ids[3], ids[4], ids[5], ids[6]};
  // Taken once, so every row and JSON member of the template shares a single timestamp.
  const std::string now = fs::now_timestamp_text();
  // The hashes must cover exactly what write_template_files writes: an empty chapter and
  // kNoteText.
  const std::string chapter_hash = fs::compute_content_hash("");
  const std::string note_hash = fs::compute_content_hash(kNoteText);

  // A deferred transaction takes no lock until its first statement needs one, so a busy database
  // may be reported by the inserts rather than here.
  if (auto begun = db->exec("BEGIN DEFERRED"); !begun) {
    log->error("无法开启写数据库事务: {}", begun.error());
    return fail("事务开启失败: " + begun.error());
  }
  if (auto inserted = insert_template_rows(*db, id, title, now, chapter_hash, note_hash); !inserted) {
    // Drops the rows inserted before the failing one, so the template goes in whole or not at all.
    db::rollback_if_open(*db);
    return fail(inserted.error());
  }
  if (auto committed = db::commit_or_rollback(*db); !committed) {
    log->error("数据库初始写入提交事务失败: {}", committed.error());
    return fail("写入数据库失败: " + committed.error());
  }

  // The rows are already committed at this point; an error from here on is returned without
  // undoing them.
  if (auto files = write_template_files(dir_path); !files) return fail(files.error());

  const Json state = template_state(id, title, now, chapter_hash, note_hash);
  std::string result = dump_pretty(state);
  if (auto written = fs::write_file_replacing(stdfs::path(dir_path) / "project.json", project_json_text(state));
      !written) {
    if (written.error().stage == fs::WriteFailure::kCreate) {
      log->error("物理 project.json 备份文件创建失败: {}", written.error().cause);
      return fail("创建备份文件失败: " + written.error().cause);
    }
    return fail(written.error().cause);
  }
  log->info("项目创建成功！项目ID: {}", id.project);
  return result;
}

}  // namespace app::commands
