/*
 * Opens project folders through open_project_db and then looks at the same database file through
 * RawDb, to see what was really stored. The starting files are made by letting open_project_db
 * create one, by running the version 1 schema on a bare file, or by writing junk in its place;
 * extra SQL then brings a case into its state. Connections made for setup or creation end before
 * the next reader opens the file. Log lines are part of the checked result, since they tell which
 * version was found and whether a migration ran.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "db/repository.hpp"
#include "support/store_fixtures.hpp"

using test_support::LogCapture;
using test_support::RawDb;
using test_support::TempDir;
namespace db = app::db;

namespace {

// Has neither projects nor schema_version, and its binder_items has eight columns. One row goes
// into each of the four main tables, so the upgrade meets existing rows in which the added columns
// must get a value. Its search table is fts_search_index, which is absent from kAllTables: an
// upgrade that left it behind would fail the table list.
const char* const kVersion1Schema = R"sql(
  CREATE TABLE project_metadata (key TEXT PRIMARY KEY, value TEXT);
  CREATE TABLE binder_items (id TEXT PRIMARY KEY, parent_id TEXT, type TEXT NOT NULL, title TEXT NOT NULL,
    synopsis TEXT, status TEXT, target_word_count INTEGER, sort_order INTEGER NOT NULL);
  CREATE TABLE documents (id TEXT PRIMARY KEY, binder_item_id TEXT NOT NULL, storage_path TEXT NOT NULL,
    format TEXT NOT NULL, content_hash TEXT, updated_at TEXT);
  CREATE TABLE snapshots (id TEXT PRIMARY KEY, document_id TEXT NOT NULL, title TEXT NOT NULL,
    content TEXT NOT NULL, created_at TEXT);
  CREATE TABLE story_entities (id TEXT PRIMARY KEY, type TEXT NOT NULL, name TEXT NOT NULL, aliases_json TEXT,
    description TEXT, fields_json TEXT, updated_at TEXT);
  CREATE VIRTUAL TABLE fts_search_index USING fts5(item_id, body);
  INSERT INTO binder_items VALUES ('c1', NULL, 'chapter', '一', '', 'draft', 0, 1);
  INSERT INTO documents VALUES ('d1', 'c1', 'manuscript/c1.md', 'markdown', 'h', '2024-01-01T00:00:00Z');
  INSERT INTO snapshots VALUES ('s1', 'd1', 'snap', 'text', '2024-01-01T00:00:00Z');
  INSERT INTO story_entities VALUES ('e1', 'character', '甲', '[]', '', '{}', 't');
)sql";

std::vector<std::string> kAllTables = {"binder_items", "documents", "project_metadata", "projects", "scene_meta",
                                       "schema_version", "search_index", "snapshots", "story_entities",
                                       "writing_sessions"};

// Leaves out SQLite's internal tables and the helper tables that FTS5 keeps beside search_index,
// such as search_index_data. The pattern needs at least one more character after the name, so
// search_index itself stays in the list.
std::vector<std::string> user_tables(RawDb& raw) {
  return raw.rows(
      "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' AND name NOT LIKE "
      "'search_index_%' ORDER BY name");
}

}  // namespace

TEST(OpenProjectDb, CreatesAVersion2FileWithEveryTable) {
  TempDir tmp;
  LogCapture logs;
  auto dir = tmp.path() / "a" / "b";  // missing parents are created
  {
    auto conn = db::open_project_db(dir.string());
    ASSERT_TRUE(conn.has_value()) << conn.error();
  }
  RawDb raw(dir / "project.sqlite");
  EXPECT_EQ(user_tables(raw), kAllTables);
  EXPECT_EQ(raw.rows("SELECT version FROM schema_version"), std::vector<std::string>{"2"});
  EXPECT_EQ(raw.rows("SELECT sql LIKE '%tokenize=\"unicode61\"%' FROM sqlite_master WHERE name='search_index'"),
            std::vector<std::string>{"1"});
  EXPECT_EQ(raw.columns("binder_items").size(), 13u);
  std::string path = (dir / "project.sqlite").string();
  EXPECT_EQ(logs.lines("app_lib::db::repository"),
            (std::vector<std::string>{"info|正在连接到本地 SQLite 数据库: " + path, "info|本地 SQLite 数据库连接及建表成功！"}));
  // Version 0 stands for a file with no tables yet, which gets the complete version 2 schema in
  // one go and not version 1 followed by an upgrade.
  EXPECT_EQ(logs.lines("app_lib::db::migrations"),
            (std::vector<std::string>{"info|正在审计 SQLite 本地持久层状态。当前 Schema 版本: 0",
                                      "info|正在初始化全新 V2 完整数据库 Schema 部署..."}));
}

TEST(OpenProjectDb, ReopeningAVersion2FileChangesNothing) {
  TempDir tmp;
  { ASSERT_TRUE(db::open_project_db(tmp.str()).has_value()); }
  std::string before;
  {
    RawDb raw(tmp.path() / "project.sqlite");
    for (auto& r : raw.rows("SELECT sql FROM sqlite_master ORDER BY name")) before += r + "\n";
    // This row is a marker: it would be gone if a reopening made the tables afresh.
    raw.exec("INSERT INTO projects (id, title) VALUES ('p', 't')");
  }
  LogCapture logs;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(db::open_project_db(tmp.str()).has_value());
  RawDb raw(tmp.path() / "project.sqlite");
  std::string after;
  for (auto& r : raw.rows("SELECT sql FROM sqlite_master ORDER BY name")) after += r + "\n";
  EXPECT_EQ(before, after);
  EXPECT_EQ(raw.rows("SELECT id FROM projects"), std::vector<std::string>{"p"});
  // One line for each of the two openings and nothing else, so neither a creation nor an upgrade
  // was logged.
  EXPECT_EQ(logs.lines("app_lib::db::migrations"),
            (std::vector<std::string>{"info|正在审计 SQLite 本地持久层状态。当前 Schema 版本: 2",
                                      "info|正在审计 SQLite 本地持久层状态。当前 Schema 版本: 2"}));
}

TEST(OpenProjectDb, UpgradesAVersion1File) {
  struct Case {
    const char* name;
    std::string extra_sql;      // run on the version 1 fixture first
    std::vector<std::string> project_row;
  };
  // The updatedAt pair fills both created_at and updated_at; without pairs the row gets defaults
  // and two empty dates. A half-done upgrade must be finished, so columns and tables already there
  // may not stop it. 4294967298 is 2^32 + 2: cut to 32 bits it would read as 2, and the file would
  // pass for up to date with its tables still in the old layout. In the last case the metadata
  // says 新 but the row in projects says 旧, and the row wins.
  const Case cases[] = {
      {"pairs present",
       "INSERT INTO project_metadata VALUES ('id','p1'),('title','书'),('author','我'),('targetWordCount','5000'),"
       "('updatedAt','2024-02-02T00:00:00Z');",
       {"p1|书|我|5000|active|2024-02-02T00:00:00Z|2024-02-02T00:00:00Z"}},
      {"pairs missing", "", {"unknown-project|未命名小说|未命名作者|100000|active||"}},
      {"some columns already added (a half-done upgrade)",
       "ALTER TABLE binder_items ADD COLUMN project_id TEXT DEFAULT '';"
       "ALTER TABLE snapshots ADD COLUMN note TEXT DEFAULT '';"
       "CREATE TABLE schema_version (version INTEGER PRIMARY KEY);"
       "CREATE TABLE projects (id TEXT PRIMARY KEY, title TEXT NOT NULL, author TEXT, target_word_count INTEGER,"
       " status TEXT, created_at TEXT, updated_at TEXT);",
       {"unknown-project|未命名小说|未命名作者|100000|active||"}},
      {"empty schema_version counts as version 1", "CREATE TABLE schema_version (version INTEGER PRIMARY KEY);",
       {"unknown-project|未命名小说|未命名作者|100000|active||"}},
      {"version outside 32 bits counts as version 1",
       "CREATE TABLE schema_version (version INTEGER PRIMARY KEY); INSERT INTO schema_version VALUES (4294967298);",
       {"unknown-project|未命名小说|未命名作者|100000|active||"}},
      {"existing project row is kept",
       "INSERT INTO project_metadata VALUES ('id','p1'),('title','新');"
       "CREATE TABLE projects (id TEXT PRIMARY KEY, title TEXT NOT NULL, author TEXT, target_word_count INTEGER,"
       " status TEXT, created_at TEXT, updated_at TEXT);"
       "INSERT INTO projects VALUES ('p1','旧','a',1,'active','c','u');",
       {"p1|旧|a|1|active|c|u"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    {
      RawDb raw(tmp.path() / "project.sqlite");
      raw.exec(kVersion1Schema);
      raw.exec(c.extra_sql);
    }
    LogCapture logs;
    {
      auto conn = db::open_project_db(tmp.str());
      ASSERT_TRUE(conn.has_value()) << conn.error();
    }
    RawDb raw(tmp.path() / "project.sqlite");
    EXPECT_EQ(user_tables(raw), kAllTables);
    EXPECT_EQ(raw.rows("SELECT version FROM schema_version"), std::vector<std::string>{"2"});
    EXPECT_EQ(raw.rows("SELECT * FROM projects"), c.project_row);
    // The project id is the first field of the expected row, for example p1 in "p1|书|我". The
    // upgrade must write that id into the binder items and story entities too.
    std::string pid = c.project_row[0].substr(0, c.project_row[0].find('|'));
    if (std::string(c.name) == "existing project row is kept") pid = "p1";
    EXPECT_EQ(raw.rows("SELECT project_id, include_in_compile, metadata_json FROM binder_items"),
              std::vector<std::string>{pid + "|1|{}"});
    // The new last_edited_at starts with the document's updated_at. The created_at of the story
    // entity, checked below, stays empty instead of taking the entity's updated_at, which is t.
    EXPECT_EQ(raw.rows("SELECT last_edited_at FROM documents"), std::vector<std::string>{"2024-01-01T00:00:00Z"});
    EXPECT_EQ(raw.rows("SELECT note FROM snapshots"), std::vector<std::string>{""});
    EXPECT_EQ(raw.rows("SELECT project_id, created_at FROM story_entities"), std::vector<std::string>{pid + "|"});
    // Eight columns of version 1 and five added ones make 13, the same as in a new file.
    EXPECT_EQ(raw.columns("binder_items").size(), 13u);
    EXPECT_TRUE(logs.contains("app_lib::db::migrations", "info", "V1 -> V2 数据库 Schema 升级迁移成功！"));
    EXPECT_TRUE(logs.contains("app_lib::db::migrations", "info", "当前 Schema 版本: 1"));
  }
}

// The three parts fail at different steps, opening the file, creating the tables and making the
// folder, and each message names its step before the system's own text.
TEST(OpenProjectDb, ReportsFilesItCannotUse) {
  TempDir tmp;
  LogCapture logs;
  // A folder where the database file should be: SQLite cannot open it.
  std::filesystem::create_directories(tmp.path() / "dir" / "project.sqlite");
  auto r = db::open_project_db((tmp.path() / "dir").string());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "数据库打开失败: unable to open database file");

  // A file that opens but is not a database: both checks fail, the creation
  // script fails.
  test_support::write_file(tmp.path() / "junk" / "project.sqlite", std::string(4096, 'x'));
  // SQLite reads the header only when a statement first needs it, so opening junk succeeds and the
  // error comes from the later steps.
  r = db::open_project_db((tmp.path() / "junk").string());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "初始化数据库表失败: file is not a database");
  EXPECT_TRUE(logs.contains("app_lib::db::repository", "error", "数据库迁移执行失败: file is not a database"));

  // A file where the project folder should be.
  test_support::write_file(tmp.path() / "file", "x");
  r = db::open_project_db((tmp.path() / "file" / "sub").string());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "无法创建项目文件夹: Not a directory (os error 20)");
}

TEST(OpenProjectDb, AFolderNamedLikeAnUriIsAPlainPath) {
  TempDir tmp;
  char old_cwd[4096];
  ASSERT_TRUE(getcwd(old_cwd, sizeof old_cwd));
  ASSERT_EQ(chdir(tmp.path().c_str()), 0);
  // The name must be relative: an absolute path starts with a slash, and SQLite takes a name for a
  // URI only if it starts with "file:". Read as a URI with mode=memory, the database would live in
  // memory and no file would appear.
  auto r = db::open_project_db("file:proj?mode=memory");
  bool on_disk = std::filesystem::exists(tmp.path() / "file:proj?mode=memory" / "project.sqlite");
  // The working directory belongs to the whole process, so it is put back before the next
  // assertion on the result can leave the test.
  ASSERT_EQ(chdir(old_cwd), 0);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_TRUE(on_disk);
}

// A database from elsewhere may carry schema objects of its own. Each is
// refused with the folder named, before anything in the file runs or is
// changed; files that the program's own statements made, in any layout,
// and what SQLite adds by itself still open (the version 1 files and the
// half-done upgrades of UpgradesAVersion1File too).
TEST(OpenProjectDb, RefusesSchemaObjectsTheProgramDoesNotMake) {
  struct Case {
    const char* name;
    std::string sql;     // run on a new version 2 file
    const char* object;  // the object the refusal names; empty when the file opens
  };
  // The changed tables keep names that the program uses, so a check by name alone would let them
  // pass; the definition counts too. ANALYZE is accepted because its statistics tables are made by
  // SQLite itself. The last case varies white space and letter case, and its binder_items is a
  // version 1 table with one column added, so comparing with the exact text of one layout would
  // wrongly refuse it.
  const Case cases[] = {
      {"a trigger that writes another table",
       "CREATE TRIGGER spill AFTER INSERT ON binder_items BEGIN "
       "INSERT INTO project_metadata VALUES ('spilled', NEW.title); END;",
       "触发器“spill”"},
      {"a trigger on delete", "CREATE TRIGGER wipe AFTER DELETE ON documents BEGIN DELETE FROM snapshots; END;",
       "触发器“wipe”"},
      {"a view", "CREATE VIEW v AS SELECT * FROM projects;", "视图“v”"},
      {"an index of its own", "CREATE INDEX by_title ON binder_items(lower(title));", "索引“by_title”"},
      {"a table of its own", "CREATE TABLE extra (x);", "表“extra”"},
      {"a table with another definition",
       "DROP TABLE projects; CREATE TABLE projects (id TEXT PRIMARY KEY, title TEXT NOT NULL CHECK (length(title) > 0));",
       "表“projects”"},
      {"a version table without a type",
       "DROP TABLE schema_version; CREATE TABLE schema_version (version); INSERT INTO schema_version VALUES ('two');",
       "表“schema_version”"},
      {"an index table with a constraint of its own",
       "DROP TABLE search_index; CREATE TABLE search_index (item_id, type, title, body CHECK (body <> 'x'));",
       "表“search_index”"},
      {"an index with other options",
       "DROP TABLE search_index; CREATE VIRTUAL TABLE search_index USING fts5(item_id, type, title, body, "
       "tokenize=\"unicode61\", content='');",
       "表“search_index”"},
      {"statistics of ANALYZE", "ANALYZE;", ""},
      // The program's own tables in another layout of white space and letter
      // case, one of them as the upgrade leaves it.
      {"its own tables in another layout",
       "DROP TABLE project_metadata; create table   project_metadata (\n    key TEXT primary key,\n  value TEXT);"
       "DROP TABLE binder_items; CREATE TABLE binder_items (id TEXT PRIMARY KEY, parent_id TEXT, type TEXT NOT NULL,"
       "\n  title TEXT NOT NULL, synopsis TEXT, status TEXT, target_word_count INTEGER, sort_order INTEGER NOT NULL);"
       "ALTER TABLE binder_items ADD COLUMN project_id TEXT DEFAULT '';"
       "DROP TABLE search_index; CREATE VIRTUAL TABLE search_index USING fts5(\n  item_id, type, title, body,\n"
       "  tokenize=\"unicode61\"\n);",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    { ASSERT_TRUE(db::open_project_db(tmp.str()).has_value()); }
    { RawDb(tmp.path() / "project.sqlite").exec(c.sql); }
    // Read after the temporary RawDb has gone, so the bytes include what the case's SQL wrote.
    const std::string before = test_support::read_file(tmp.path() / "project.sqlite");
    auto conn = db::open_project_db(tmp.str());
    if (!*c.object) {
      EXPECT_TRUE(conn.has_value()) << conn.error();
      continue;
    }
    ASSERT_FALSE(conn.has_value());
    EXPECT_EQ(conn.error(), "已拒绝打开项目文件夹“" + tmp.str() + "”：其中的 project.sqlite 含有本程序不会创建的" +
                                c.object + "，它可能来自别处并在你的电脑上执行指令。文件夹未作任何改动。");
    // The bytes of the whole file are compared, which also catches a change that leaves the rows
    // as they were.
    EXPECT_EQ(test_support::read_file(tmp.path() / "project.sqlite"), before);
  }
}
