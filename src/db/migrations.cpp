/*
 * Brings a project database to schema version 2, whether the file is new, of version 1 or already
 * current. The entry point reads the version from the file itself, then runs the whole creation
 * script, upgrades in place or leaves the tables alone. Both paths share the statement texts
 * below, so a table they both create has one definition. schema_check builds its list of accepted
 * definitions from the same texts and is consulted before the migration when a project is opened,
 * so a definition changed here also changes which existing files are accepted.
 */
#include "db/migrations.hpp"

#include <limits>

#include "util/log.hpp"

namespace app::db {
namespace {

const char* const kTarget = "app_lib::db::migrations";

// IF NOT EXISTS matters to the upgrade, which may run again on a file that already has this table.
const char* const kCreateSchemaVersion = "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY);";

const char* const kCreateProjects = R"sql(
CREATE TABLE IF NOT EXISTS projects (
  id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  author TEXT,
  target_word_count INTEGER,
  status TEXT,
  created_at TEXT,
  updated_at TEXT
);)sql";

// The upgrade runs this text too, so both tables must stay creatable on a file that already holds
// them.
const char* const kCreateSceneMetaAndSessions = R"sql(
CREATE TABLE IF NOT EXISTS scene_meta (
  binder_item_id TEXT PRIMARY KEY,
  pov_character_id TEXT,
  location_id TEXT,
  timeline_start TEXT,
  timeline_end TEXT,
  conflict TEXT,
  emotional_tone TEXT,
  information_gain TEXT,
  hook TEXT,
  involved_entity_ids_json TEXT
);
CREATE TABLE IF NOT EXISTS writing_sessions (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL,
  started_at TEXT,
  ended_at TEXT,
  words_added INTEGER,
  document_ids_json TEXT
);)sql";

}  // namespace

// schema_check compares this definition whole, not column by column as for plain tables. A change
// beyond layout or ASCII letter case makes files with the old index count as foreign.
const char* const kCreateSearchIndex =
    "CREATE VIRTUAL TABLE IF NOT EXISTS search_index USING fts5(item_id, type, title, body, "
    "tokenize=\"unicode61\");";

// schema_check cuts the table name and column definition out of these texts, so each must keep the
// form ALTER TABLE, table, ADD COLUMN, definition. The empty default of project_id is also what
// the upgrade looks for when it fills in the project's id.
const char* const kAddedColumns[9] = {
    "ALTER TABLE binder_items ADD COLUMN project_id TEXT DEFAULT ''",
    "ALTER TABLE binder_items ADD COLUMN include_in_compile INTEGER DEFAULT 1",
    "ALTER TABLE binder_items ADD COLUMN metadata_json TEXT DEFAULT '{}'",
    "ALTER TABLE binder_items ADD COLUMN created_at TEXT DEFAULT ''",
    "ALTER TABLE binder_items ADD COLUMN updated_at TEXT DEFAULT ''",
    "ALTER TABLE documents ADD COLUMN last_edited_at TEXT",
    "ALTER TABLE snapshots ADD COLUMN note TEXT DEFAULT ''",
    "ALTER TABLE story_entities ADD COLUMN project_id TEXT DEFAULT ''",
    "ALTER TABLE story_entities ADD COLUMN created_at TEXT DEFAULT ''",
};

// A new file, in this order: the version, then every table, the index last.
std::string creation_script() {
  // The pieces are joined as plain text, so each statement needs its closing semicolon before the
  // next begins.
  return std::string(kCreateSchemaVersion) + "\nINSERT INTO schema_version (version) VALUES (2);\n" + R"sql(
CREATE TABLE IF NOT EXISTS project_metadata (
  key TEXT PRIMARY KEY,
  value TEXT
);)sql" + kCreateProjects +
         R"sql(
CREATE TABLE IF NOT EXISTS binder_items (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL,
  parent_id TEXT,
  type TEXT NOT NULL,
  title TEXT NOT NULL,
  synopsis TEXT,
  status TEXT,
  target_word_count INTEGER,
  sort_order INTEGER NOT NULL,
  include_in_compile INTEGER DEFAULT 1,
  metadata_json TEXT,
  created_at TEXT,
  updated_at TEXT
);
CREATE TABLE IF NOT EXISTS documents (
  id TEXT PRIMARY KEY,
  binder_item_id TEXT NOT NULL,
  storage_path TEXT NOT NULL,
  format TEXT NOT NULL,
  content_hash TEXT,
  last_edited_at TEXT,
  updated_at TEXT
);
CREATE TABLE IF NOT EXISTS snapshots (
  id TEXT PRIMARY KEY,
  document_id TEXT NOT NULL,
  title TEXT NOT NULL,
  content TEXT NOT NULL,
  note TEXT,
  created_at TEXT
);
CREATE TABLE IF NOT EXISTS story_entities (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL,
  type TEXT NOT NULL,
  name TEXT NOT NULL,
  aliases_json TEXT,
  description TEXT,
  fields_json TEXT,
  created_at TEXT,
  updated_at TEXT
);)sql" + kCreateSceneMetaAndSessions +
         "\n" + kCreateSearchIndex;
}

namespace {

// The value of a yes/no query; a failing query counts as false.
bool query_true(const Connection& db, const char* sql) {
  auto stmt = Statement::prepare(db, sql);
  if (!stmt || stmt->step() != SQLITE_ROW) return false;
  // A NULL or text result counts as false too.
  return stmt->column_type(0) == SQLITE_INTEGER && stmt->column_int(0) != 0;
}

// Gives 0 when neither schema_version nor project_metadata exists, 1 for a file with
// project_metadata alone, and otherwise the stored number.
int detect_version(const Connection& db) {
  if (query_true(db, "SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type='table' AND name='schema_version')")) {
    auto stmt = Statement::prepare(db, "SELECT version FROM schema_version LIMIT 1");
    // An empty version table means 1: an upgrade that stopped after creating it leaves exactly
    // this, and must be run again.
    if (!stmt || stmt->step() != SQLITE_ROW || stmt->column_type(0) != SQLITE_INTEGER) return 1;
    std::int64_t v = stmt->column_int(0);
    // Checked before narrowing to int: 4294967298, for example, could wrap to 2 and pass for a
    // current file.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return 1;
    return static_cast<int>(v);
  }
  return query_true(db, "SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type='table' AND name='project_metadata')")
             ? 1
             : 0;
}

// Every step can be repeated, because a file whose upgrade stopped midway is still detected as
// version 1 and comes through here again.
Status upgrade_v1_to_v2(const Connection& db) {
  auto log = logger(kTarget);
  log->info("发现旧版本 V1 结构或需要升级。正在执行 V1 -> V2 (Phase 3 SQLite 持久层) 无损数据迁移...");

  if (auto st = db.exec(kCreateSchemaVersion); !st) return st;
  if (auto st = db.exec(kCreateProjects); !st) return st;

  // Steps below whose failure is expected on a half-upgraded file (a column
  // that already exists) or harmless are allowed to fail.
  (void)db.exec(R"sql(
INSERT OR IGNORE INTO projects (id, title, author, target_word_count, status, created_at, updated_at)
VALUES (
  COALESCE((SELECT value FROM project_metadata WHERE key = 'id'), 'unknown-project'),
  COALESCE((SELECT value FROM project_metadata WHERE key = 'title'), '未命名小说'),
  COALESCE((SELECT value FROM project_metadata WHERE key = 'author'), '未命名作者'),
  CAST(COALESCE((SELECT value FROM project_metadata WHERE key = 'targetWordCount'), '100000') AS INTEGER),
  'active',
  COALESCE((SELECT value FROM project_metadata WHERE key = 'updatedAt'), ''),
  COALESCE((SELECT value FROM project_metadata WHERE key = 'updatedAt'), '')
);)sql");

  // A column that already exists fails only its own statement and the loop goes on. The columns
  // must be added before the UPDATE statements below, which read and fill them.
  for (const char* sql : kAddedColumns) (void)db.exec(sql);

  (void)db.exec(
      "UPDATE binder_items SET project_id = COALESCE((SELECT value FROM project_metadata WHERE key = 'id'), "
      "'unknown-project') WHERE project_id = '' OR project_id IS NULL;");
  (void)db.exec(
      "UPDATE story_entities SET project_id = COALESCE((SELECT value FROM project_metadata WHERE key = 'id'), "
      "'unknown-project') WHERE project_id = '' OR project_id IS NULL;");
  (void)db.exec("UPDATE documents SET last_edited_at = updated_at WHERE last_edited_at IS NULL;");

  if (auto st = db.exec(kCreateSceneMetaAndSessions); !st) return st;
  (void)db.exec("DROP TABLE IF EXISTS fts_search_index");
  if (auto st = db.exec(kCreateSearchIndex); !st) return st;
  // The version is written last, so any earlier return leaves the file to be upgraded again.
  // Deleting first keeps a single row, which detect_version relies on when it reads one without an
  // order.
  if (auto st = db.exec("DELETE FROM schema_version;\nINSERT INTO schema_version (version) VALUES (2);"); !st)
    return st;

  log->info("V1 -> V2 数据库 Schema 升级迁移成功！");
  return {};
}

}  // namespace

Status run_schema_migrations(const Connection& db) {
  // SQLite keeps this setting per connection, not in the file, so it is set on every call, even
  // when no migration follows.
  if (auto st = db.exec("PRAGMA foreign_keys = ON"); !st) return st;
  int version = detect_version(db);
  auto log = logger(kTarget);
  log->info("正在审计 SQLite 本地持久层状态。当前 Schema 版本: {}", version);
  if (version <= 0) {
    log->info("正在初始化全新 V2 完整数据库 Schema 部署...");
    return db.exec(creation_script().c_str());
  }
  if (version == 1) return upgrade_v1_to_v2(db);
  // Version 2 and any higher number pass through with the tables untouched.
  return {};
}

}  // namespace app::db
