/*
 * Calls create_project on folders in different states and compares the text it returns with what
 * it left on disk: the JSON file, the folders, the Markdown files and the rows of the SQLite
 * database. The ids are read back from the returned text and then used to build the expected rows,
 * so the tests need no fixed clock. The failure tests block one path at a time, which pins the
 * order of work: project folder, subfolders, database, manuscript and note files, and project.json
 * after them. template_ids is tested apart, with clocks of its own.
 */
#include <gtest/gtest.h>

#include "commands/bodies.hpp"
#include "commands/project_create.hpp"
#include "fs/project_files.hpp"
#include "support/ops_fixtures.hpp"
#include "support/store_fixtures.hpp"

using app::Json;
using test_support::read_file;
using test_support::TempDir;
namespace stdfs = std::filesystem;

namespace {

const char* const kNoteText = "临时存放对白、桥段、设定和伏笔。";

// Rows of one query on the project's database.
std::vector<std::string> rows(const stdfs::path& dir, const char* sql) {
  // RawDb is a temporary here, so it is gone when the call returns. The columns of a row come back
  // joined with a bar, and SQL NULL as <null>, which keeps it apart from an empty string.
  return test_support::RawDb(dir / "project.sqlite").rows(sql);
}

}  // namespace

// Each id must be above the one before it even when the clock stands still or runs back: after a
// reading of 40 and then one of 30, the second id is 41, one more than the last id.
TEST(TemplateIds, StrictlyIncreasingWhateverTheClockDoes) {
  auto constant = app::commands::template_ids([] { return std::int64_t{1000}; });
  EXPECT_EQ(constant, (std::vector<std::string>{"id-1000", "id-1001", "id-1002", "id-1003", "id-1004", "id-1005",
                                                "id-1006"}));
  std::int64_t t = 50;
  auto backwards = app::commands::template_ids([&] { return t -= 10; });  // 40, 30, ... and below zero
  EXPECT_EQ(backwards, (std::vector<std::string>{"id-40", "id-41", "id-42", "id-43", "id-44", "id-45", "id-46"}));
}

TEST(CreateProject, WritesTheTemplate) {
  TempDir tmp;
  const stdfs::path dir = tmp.path() / "a" / "新书";  // missing, with a missing parent
  auto text = app::commands::create_project(dir.string(), "长夜");
  ASSERT_TRUE(text) << text.error();

  Json state = *app::parse_json(*text);
  // The 14 characters are the brace, the line break, two spaces, the quoted key, the colon and a
  // space: 1 + 1 + 2 + 8 + 1 + 1. Checking the raw text pins the indentation, which parsing would
  // lose.
  EXPECT_EQ(text->substr(0, 14), "{\n  \"author\": ");
  EXPECT_TRUE(text->ends_with("\"updatedAt\": \"" + state["updatedAt"].get<std::string>() + "\"\n}"));
  std::vector<std::string> keys;
  for (auto& [k, v] : state.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"author", "binder", "documents", "id", "selectedItemId", "snapshots",
                                            "storyEntities", "targetWordCount", "title", "updatedAt"}));
  const auto& binder = state["binder"];
  ASSERT_EQ(binder.size(), 4u);
  const std::string p = state["id"], v = binder[0]["id"], u = binder[1]["id"], c = binder[2]["id"],
                    n = binder[3]["id"], d1 = state["documents"][0]["id"], d2 = state["documents"][1]["id"];
  // Creation order P, C, V, U, N, D1, D2 with strictly increasing numbers.
  std::vector<std::string> order = {p, c, v, u, n, d1, d2};
  // substr(3) drops the "id-" prefix, and the rest is compared as a number because as text 1000
  // would sort before 999.
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LT(std::stoll(order[i - 1].substr(3)), std::stoll(order[i].substr(3)));
  EXPECT_EQ(state["selectedItemId"], c);
  EXPECT_EQ(state["title"], "长夜");
  EXPECT_EQ(state["targetWordCount"], 100000);
  EXPECT_EQ(binder[0]["parentId"], nullptr);
  EXPECT_EQ(binder[1]["parentId"], v);
  EXPECT_EQ(binder[2]["parentId"], u);
  EXPECT_EQ(binder[3]["synopsis"], kNoteText);
  for (const auto& item : binder) EXPECT_EQ(item.size(), 13u);
  EXPECT_EQ(state["documents"][1]["content"], kNoteText);
  // The chapter's hash is held to a literal, so a change in how it is computed shows here. The
  // next check gets its expected value from compute_content_hash and could change along with it.
  EXPECT_EQ(state["documents"][0]["contentHash"], "30406ea523c53def");
  EXPECT_EQ(state["documents"][1]["contentHash"], app::fs::compute_content_hash(kNoteText));

  // project.json: the same state with the note's text emptied.
  Json on_disk = *app::parse_json(read_file(dir / "project.json"));
  Json expected = state;
  expected["documents"][1]["content"] = "";
  EXPECT_EQ(on_disk, expected);

  EXPECT_EQ(ops_test::entries(dir), (std::vector<std::string>{"assets", "backups", "exports", "manuscript", "notes",
                                                              "project.json", "project.sqlite"}));
  // The names combine the kind, the sort order and the title: the note has sort order 2, hence
  // 笔记_2_灵感抽屉.md, while the volume, the scene and the chapter have 1.
  EXPECT_EQ(read_file(dir / "manuscript" / "卷_1_第一卷" / "单元_1_第一单元" / "章_1_第一章.md"), "");
  EXPECT_EQ(ops_test::entries(dir / "manuscript" / "卷_1_第一卷" / "单元_1_第一单元"),
            (std::vector<std::string>{"章_1_第一章.md"}));
  EXPECT_EQ(read_file(dir / "notes" / "笔记_2_灵感抽屉.md"), kNoteText);

  const std::string t = state["updatedAt"];
  EXPECT_EQ(rows(dir, "SELECT id, title, author, target_word_count, status, created_at, updated_at FROM projects"),
            (std::vector<std::string>{p + "|长夜|未命名作者|100000|active|" + t + "|" + t}));
  EXPECT_EQ(rows(dir, "SELECT key, value FROM project_metadata ORDER BY key"),
            (std::vector<std::string>{"author|未命名作者", "id|" + p, "selectedItemId|" + c, "targetWordCount|100000",
                                      "title|长夜", "updatedAt|" + t}));
  // ORDER BY rowid gives the order of insertion, so the rows must have been written parent first,
  // as in the binder array.
  EXPECT_EQ(rows(dir, "SELECT id, parent_id, type, status, target_word_count, sort_order, include_in_compile, "
                      "metadata_json FROM binder_items ORDER BY rowid"),
            (std::vector<std::string>{v + "|<null>|volume|todo|40000|1|1|{}", u + "|" + v + "|scene|todo|15000|1|1|{}",
                                      c + "|" + u + "|chapter|draft|3000|1|1|{}", n + "|<null>|note|idea|0|2|1|{}"}));
  EXPECT_EQ(rows(dir, "SELECT id, binder_item_id, storage_path, format FROM documents ORDER BY rowid"),
            (std::vector<std::string>{d1 + "|" + c + "|manuscript/卷_1_第一卷/单元_1_第一单元/章_1_第一章.md|markdown",
                                      d2 + "|" + n + "|notes/笔记_2_灵感抽屉.md|markdown"}));
  EXPECT_EQ(rows(dir, "SELECT item_id, type, title, body FROM search_index"),
            (std::vector<std::string>{v + "|volume|第一卷|", u + "|scene|第一单元|", c + "|chapter|第一章|",
                                      n + "|note|灵感抽屉|" + kNoteText}));
}

// The folder exists already, which is allowed as long as it holds no project. The empty title must
// be stored as an empty string in both tables; a NULL would come back as <null> and fail.
TEST(CreateProject, EmptyTitleAndExistingEmptyFolder) {
  TempDir tmp;
  auto text = app::commands::create_project(tmp.str(), "");
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ((*app::parse_json(*text))["title"], "");
  EXPECT_EQ(rows(tmp.path(), "SELECT title FROM projects"), (std::vector<std::string>{""}));
  EXPECT_EQ(rows(tmp.path(), "SELECT value FROM project_metadata WHERE key = 'title'"), (std::vector<std::string>{""}));
}

TEST(CreateProject, RefusesAProjectFolderAndLeavesItAlone) {
  TempDir tmp;
  test_support::write_file(tmp.path() / "project.json", "{\"mine\":1}");
  EXPECT_EQ(app::commands::create_project(tmp.str(), "x").error(),
            "当前目录看起来是单个小说项目目录，请选择它的上级数据目录。");
  // The exact listing shows that the refusal came before a subfolder or a database was made.
  EXPECT_EQ(ops_test::entries(tmp.path()), (std::vector<std::string>{"project.json"}));
  EXPECT_EQ(read_file(tmp.path() / "project.json"), "{\"mine\":1}");

  // A second creation in a folder that already got its database is refused too.
  TempDir other;
  ASSERT_TRUE(app::commands::create_project(other.str(), "x"));
  EXPECT_FALSE(app::commands::create_project(other.str(), "x"));
}

TEST(CreateProject, FailuresLeaveWhatWasDone) {
  // Each fixture puts a file where a folder is expected (or the reverse), or
  // a dangling link where a subfolder should be made: failures for root too.
  struct Case {
    const char* name;
    std::function<stdfs::path(const stdfs::path&)> prepare;  // returns the project folder
    std::string error;
    bool database_written;
  };
  const Case cases[] = {
      {"project folder",
       [](const stdfs::path& t) { test_support::write_file(t / "blocker", "x"); return t / "blocker" / "p"; },
       "创建项目目录失败: Not a directory (os error 20)", false},
      {"subfolder",
       [](const stdfs::path& t) {
         stdfs::create_directories(t / "p");
         // The link's target does not exist, so a check that follows the link finds no folder, yet
         // making one fails because the name is taken: error 17.
         stdfs::create_symlink(t / "nowhere", t / "p" / "notes");
         return t / "p";
       },
       "创建项目子目录 'notes' 失败: File exists (os error 17)", false},
      {"volume folder",
       [](const stdfs::path& t) { test_support::write_file(t / "p" / "manuscript" / "卷_1_第一卷", ""); return t / "p"; },
       "物理卷文件夹创建失败: Not a directory (os error 20)", true},
      {"note file",
       [](const stdfs::path& t) { stdfs::create_directories(t / "p" / "notes" / "笔记_2_灵感抽屉.md"); return t / "p"; },
       "物理笔记文件创建失败: Is a directory (os error 21)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const stdfs::path dir = c.prepare(tmp.path());
    auto result = app::commands::create_project(dir.string(), "t");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.error);
    EXPECT_FALSE(stdfs::exists(dir / "project.json"));
    EXPECT_EQ(stdfs::exists(dir / "project.sqlite"), c.database_written);
    // All four binder rows stay, so the database work is not undone when a later file step fails.
    if (c.database_written) EXPECT_EQ(rows(dir, "SELECT count(*) FROM binder_items"), (std::vector<std::string>{"4"}));
  }
}

TEST(CreateProject, NoteFileFailureKeepsTheEarlierFiles) {
  TempDir tmp;
  stdfs::create_directories(tmp.path() / "notes" / "笔记_2_灵感抽屉.md");
  ASSERT_FALSE(app::commands::create_project(tmp.str(), "t"));
  EXPECT_TRUE(stdfs::is_directory(tmp.path() / "manuscript" / "卷_1_第一卷" / "单元_1_第一单元"));
  EXPECT_TRUE(stdfs::is_regular_file(tmp.path() / "manuscript" / "卷_1_第一卷" / "单元_1_第一单元" / "章_1_第一章.md"));
  // Both document rows are there, the note's included, though its file could not be made: the rows
  // are written before the files.
  EXPECT_EQ(rows(tmp.path(), "SELECT count(*) FROM documents"), (std::vector<std::string>{"2"}));
}
