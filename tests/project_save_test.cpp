/*
 * Runs whole-project saves in throwaway folders and checks what each leaves behind: rows in
 * project.sqlite, text files in the project folder, project.json and the log. A state goes in as
 * JSON text, and the results are read back through a raw database handle, from disk, or by loading
 * and searching. The tests pin an order: rows are committed first, chapter files follow and
 * project.json comes last, so an early failure changes nothing and a late one leaves new rows
 * beside the old project.json. Many tests save twice into one folder, because file removal and
 * index updates depend on what the earlier save stored.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <algorithm>
#include <map>

#include "commands/bodies.hpp"
#include "commands/project_changes.hpp"
#include "fs/project_files.hpp"
#include "support/ops_fixtures.hpp"
#include "support/store_fixtures.hpp"

using test_support::LogCapture;
using test_support::RawDb;
using test_support::read_file;
using test_support::TempDir;
using ops_test::entries;
using Rows = std::vector<std::string>;
namespace cmd = app::commands;

namespace {

// The log tests look up lines by this target, so lines logged under another name do not count in
// them.
const char* const kLog = "app_lib::commands::project";

// A volume > unit > chapter, a note, and their documents.
const char* const kState = R"({
  "id": "p", "title": "书", "author": "我", "targetWordCount": 1000, "selectedItemId": "c",
  "updatedAt": "T1", "globalOutline": "大纲",
  "binder": [
    {"id": "v", "parentId": null, "type": "volume", "title": "第一卷", "sortOrder": 1, "synopsis": "", "status": "todo",
     "targetWordCount": 0, "projectId": "p", "includeInCompile": true, "metadataJson": "{}", "createdAt": "C", "updatedAt": "U"},
    {"id": "u", "parentId": "v", "type": "scene", "title": "第一单元", "sortOrder": 1},
    {"id": "c", "parentId": "u", "type": "chapter", "title": "第一章", "sortOrder": 1, "extra": 1},
    {"id": "n", "parentId": null, "type": "note", "title": "灵感", "sortOrder": 2, "synopsis": "摘要"}
  ],
  "documents": [
    {"id": "d1", "binderItemId": "c", "content": "正文一", "storagePath": "x", "contentHash": "old", "updatedAt": "E1"},
    {"id": "d2", "binderItemId": "n", "content": "笔记正文", "updatedAt": "E2"}
  ],
  "snapshots": [{"id": "s1", "documentId": "d1", "title": "快照", "content": "旧文", "createdAt": "S"}],
  "storyEntities": [{"id": "e1", "type": "character", "name": "甲", "aliases": ["甲", "乙"], "description": "x",
                     "updatedAt": "EU"}]
})";

// The path repeats the nesting in kState: volume, unit, chapter, each named by kind, sort order
// and title.
std::string chapter_file(const TempDir& t) {
  return read_file(t.path() / "manuscript" / "卷_1_第一卷" / "单元_1_第一单元" / "章_1_第一章.md");
}

// Everything a save writes into the database, as text.
Rows all_rows(const TempDir& t) {
  // Opens the database directly instead of through the commands, so a fault in loading can't hide
  // a fault in saving.
  RawDb raw(t.path() / "project.sqlite");
  Rows out;
  // Each row gets its table's name in front. The tests filter on that prefix, and equal rows from
  // different tables stay distinct.
  for (const char* table : {"projects", "project_metadata", "binder_items", "documents", "snapshots",
                            "story_entities", "search_index"})
    for (auto& r : raw.rows(std::string("SELECT * FROM ") + table)) out.push_back(std::string(table) + ": " + r);
  return out;
}

}  // namespace

// Covers a first save from end to end: each table row by row, then the two text files, the single
// log line and the absence of a temporary file.
TEST(SaveProject, WritesRowsIndexFilesAndProjectJson) {
  TempDir t;
  LogCapture logs;
  auto r = cmd::save_project(t.str(), kState);
  ASSERT_TRUE(r.has_value()) << r.error();

  RawDb raw(t.path() / "project.sqlite");
  // The first save has no earlier creation time to keep, so T1 appears as both the created and the
  // updated time.
  EXPECT_EQ(raw.rows("SELECT * FROM projects"), Rows{"p|书|我|1000|active|T1|T1"});
  // The outline is stored as JSON text, with its quotes, while the title and author are stored
  // bare.
  EXPECT_EQ(raw.rows("SELECT key, value FROM project_metadata ORDER BY key"),
            (Rows{"author|我", "globalOutline|\"大纲\"", "id|p", "selectedItemId|c", "targetWordCount|1000", "title|书",
                  "updatedAt|T1"}));
  EXPECT_EQ(raw.rows("SELECT * FROM binder_items"),
            (Rows{"v|p|<null>|volume|第一卷||todo|0|1|1|{}|C|U", "u|p|v|scene|第一单元||todo|0|1|1|{}|T1|T1",
                  "c|p|u|chapter|第一章||todo|0|1|1|{}|T1|T1", "n|p|<null>|note|灵感|摘要|todo|0|2|1|{}|T1|T1"}));
  // The given storagePath "x" and contentHash "old" are both ignored: the path is built from the
  // binder tree, with backslashes, and the hash is computed from the text.
  EXPECT_EQ(raw.rows("SELECT * FROM documents"),
            (Rows{"d1|c|manuscript\\卷_1_第一卷\\单元_1_第一单元\\章_1_第一章.md|markdown|" +
                      app::fs::compute_content_hash("正文一") + "|E1|E1",
                  "d2|n|notes\\笔记_2_灵感.md|markdown|" + app::fs::compute_content_hash("笔记正文") + "|E2|E2"}));
  EXPECT_EQ(raw.rows("SELECT * FROM snapshots"), Rows{"s1|d1|快照|旧文||S"});
  EXPECT_EQ(raw.rows("SELECT * FROM story_entities"), Rows{"e1|p|character|甲|[\"甲\",\"乙\"]|x|null|EU|EU"});
  // The order is part of the check: binder items first, then entities, then document texts. A
  // chapter therefore has two rows, one for its title and one of type document for its text.
  EXPECT_EQ(raw.rows("SELECT * FROM search_index"),
            (Rows{"v|volume|第一卷|", "u|scene|第一单元|", "c|chapter|第一章|", "n|note|灵感|摘要",
                  "e1|character|甲|[\"甲\",\"乙\"] x null", "c|document|第一章|正文一", "n|document|灵感|笔记正文"}));

  EXPECT_EQ(chapter_file(t), "正文一");
  EXPECT_EQ(read_file(t.path() / "notes" / "笔记_2_灵感.md"), "笔记正文");
  EXPECT_EQ(logs.lines(kLog), Rows{"info|项目物理与 SQLite 数据库数据同步保存成功！"});
  // The replacing write goes through a neighbouring file, which must be gone once the save has
  // succeeded.
  EXPECT_FALSE(std::filesystem::exists(t.path() / "notes" / ".笔记_2_灵感.md.saving"));
}

TEST(SaveProject, ProjectJsonLayoutIsExact) {
  TempDir t;
  // The keys are given out of order and include a large integer, a fraction, empty containers and
  // characters that need escaping, so that each formatting rule shows in the expected text.
  const char* state = R"({"updatedAt":"T","id":"p","n":1.5,"big":12345678901234,"obj":{},"arr":[],"s":"a\"\\\n\u0001é",
    "binder":[{"type":"chapter","id":"c","title":"一","sortOrder":1,"parentId":null,"extra":true}],
    "documents":[{"id":"d","binderItemId":"c","content":"正文"},null,{"id":"e"}]})";
  ASSERT_TRUE(cmd::save_project(t.str(), state).has_value());
  // Keys come out sorted, with two-space indents and no newline at the end. Each document's
  // content is blanked because the text lives in its own file, and the null element becomes an
  // object holding just the empty content.
  EXPECT_EQ(read_file(t.path() / "project.json"),
            "{\n"
            "  \"arr\": [],\n"
            "  \"big\": 12345678901234,\n"
            "  \"binder\": [\n"
            "    {\n"
            "      \"extra\": true,\n"
            "      \"id\": \"c\",\n"
            "      \"parentId\": null,\n"
            "      \"sortOrder\": 1,\n"
            "      \"title\": \"一\",\n"
            "      \"type\": \"chapter\"\n"
            "    }\n"
            "  ],\n"
            "  \"documents\": [\n"
            "    {\n"
            "      \"binderItemId\": \"c\",\n"
            "      \"content\": \"\",\n"
            "      \"id\": \"d\"\n"
            "    },\n"
            "    {\n"
            "      \"content\": \"\"\n"
            "    },\n"
            "    {\n"
            "      \"content\": \"\",\n"
            "      \"id\": \"e\"\n"
            "    }\n"
            "  ],\n"
            "  \"id\": \"p\",\n"
            "  \"n\": 1.5,\n"
            "  \"obj\": {},\n"
            "  \"s\": \"a\\\"\\\\\\n\\u0001é\",\n"
            "  \"updatedAt\": \"T\"\n"
            "}");
  // The blanked content is not lost: the text went into the chapter's file.
  EXPECT_EQ(read_file(t.path() / "manuscript" / "章_1_一.md"), "正文");
}

TEST(SaveProject, MissingAndMistypedKeysTakeTheirDefaults) {
  // One odd state per case. An empty row list means that the save succeeds and writes nothing into
  // the tables chosen by the prefix.
  struct Case {
    const char* name;
    const char* state;
    Rows rows;  // what all_rows() then shows, tables filtered by prefix below
    const char* table_prefix;
  };
  // A target counts only when written as a whole number: 3000.5, "3000" and 3e3 all become 100000,
  // while -5 is kept since no range is checked. A present but empty title stays empty; only a
  // missing one takes the default.
  const Case cases[] = {
      {"null state", "null",
       {"projects: |未命名小说|未命名作者|100000|active||",
        "project_metadata: id|", "project_metadata: title|未命名小说", "project_metadata: author|未命名作者",
        "project_metadata: targetWordCount|100000", "project_metadata: selectedItemId|",
        "project_metadata: updatedAt|"},
       "proj"},
      {"a state that is not an object", "[1,2]", {"projects: |未命名小说|未命名作者|100000|active||"}, "projects"},
      {"fractional target", R"({"targetWordCount":3000.5,"title":""})",
       {"projects: ||未命名作者|100000|active||"}, "projects"},
      {"text target", R"({"targetWordCount":"3000"})", {"projects: |未命名小说|未命名作者|100000|active||"},
       "projects"},
      {"exponent target", R"({"targetWordCount":3e3})", {"projects: |未命名小说|未命名作者|100000|active||"},
       "projects"},
      {"negative target", R"({"targetWordCount":-5,"selectedItemId":null})",
       {"projects: |未命名小说|未命名作者|-5|active||"}, "projects"},
      {"binder not an array", R"({"binder":{"id":"x"}})", {}, "binder"},
      {"binder item defaults", R"({"id":"p","updatedAt":"T","binder":[{"id":"e","includeInCompile":"no"},{"id":"f","includeInCompile":false,"sortOrder":2.5,"parentId":5}]})",
       {"binder_items: e|p|<null>|document|未命名||todo|0|1|1|{}|T|T",
        "binder_items: f|p|<null>|document|未命名||todo|0|1|0|{}|T|T"},
       "binder"},
      {"a binder element that is not an object", R"({"id":"p","updatedAt":"T","binder":[7,{"id":"f","includeInCompile":false,"sortOrder":2.5,"parentId":5}]})",
       {"binder_items: |p|<null>|document|未命名||todo|0|1|1|{}|T|T",
        "binder_items: f|p|<null>|document|未命名||todo|0|1|0|{}|T|T"},
       "binder"},
      {"index rows of items without type or title", R"({"binder":[{"id":"a"}]})", {"search_index: a|||"},
       "search"},
      {"entity defaults", R"({"id":"p","storyEntities":[{"id":"e","fields":{"k":"v"},"aliases":null},{"createdAt":"C"}]})",
       {"story_entities: e|p|character||null||{\"k\":\"v\"}||", "story_entities: |p|character||null||null|C|"},
       "story"},
      {"entity index body", R"({"storyEntities":[{"id":"e","name":"甲"}]})", {"search_index: e|entity|甲|null  null"},
       "search"},
      {"document defaults", R"({"documents":[{"id":"d"},5]})",
       {"documents: d||manuscript/.md|markdown|30406ea523c53def||",
        "documents: ||manuscript/.md|markdown|30406ea523c53def||"},
       "documents"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    auto r = cmd::save_project(t.str(), c.state);
    ASSERT_TRUE(r.has_value()) << r.error();
    Rows got;
    // The prefix "proj" catches both projects and project_metadata, while the longer ones pick a
    // single table.
    for (auto& row : all_rows(t))
      if (row.starts_with(c.table_prefix)) got.push_back(row);
    EXPECT_EQ(got, c.rows);
  }
  TempDir t;
  ASSERT_TRUE(cmd::save_project(t.str(), "null").has_value());
  // Even a null state is written as an object, since the step that blanks the document texts adds
  // its key.
  EXPECT_EQ(read_file(t.path() / "project.json"), "{\n  \"documents\": null\n}");
}

TEST(SaveProject, StoragePathOfADocumentWithoutItsItem) {
  TempDir t;
  test_support::write_file(t.path() / "keep" / "x.md", "不动");
  // None of the three documents names an item in the binder, so no path can be built from the tree
  // and the given storagePath has to serve.
  const char* state = R"({"binder":[{"id":"c","type":"chapter","title":"章","sortOrder":1}],"documents":[
    {"id":"a","binderItemId":"gone","storagePath":"keep/x.md","content":"A"},
    {"id":"b","binderItemId":"gone2","storagePath":"../escape.md","content":"B"},
    {"id":"c","binderItemId":"gone3","storagePath":"./a//b.md"}]})";
  ASSERT_TRUE(cmd::save_project(t.str(), state).has_value());
  RawDb raw(t.path() / "project.sqlite");
  // The first path is kept with backslashes and the third is tidied from ./a//b.md to a\b.md. The
  // second would leave the project folder, so it is replaced by a name made from the item's id.
  EXPECT_EQ(raw.rows("SELECT id, storage_path FROM documents"),
            (Rows{"a|keep\\x.md", "b|manuscript/gone2.md", "c|a\\b.md"}));
  // A document's index row takes its title from the binder item, and without an item there is no
  // row.
  EXPECT_EQ(raw.rows("SELECT count(*) FROM search_index WHERE type = 'document'"), Rows{"0"});
  // The database records the paths, but no text is written to them: the existing file keeps its
  // bytes although the document's content is "A".
  EXPECT_EQ(read_file(t.path() / "keep" / "x.md"), "不动");
  EXPECT_FALSE(std::filesystem::exists(t.path() / "manuscript" / "gone2.md"));
}

TEST(SaveProject, KeepsCreationTimeAndReplacesARenamedChaptersFile) {
  TempDir t;
  ASSERT_TRUE(cmd::save_project(t.str(), R"({"id":"p","updatedAt":"first","binder":[{"id":"c","type":"chapter","title":"旧","sortOrder":1}],
    "documents":[{"id":"d","binderItemId":"c","content":"x"}]})").has_value());
  ASSERT_TRUE(cmd::save_project(t.str(), R"({"id":"p","updatedAt":"second","binder":[{"id":"c","type":"chapter","title":"新","sortOrder":1}],
    "documents":[{"id":"d","binderItemId":"c","content":"y"}]})").has_value());
  // A save under another project id adds a second row and leaves the first one standing with its
  // own times.
  ASSERT_TRUE(cmd::save_project(t.str(), R"({"id":"q","updatedAt":"third"})").has_value());
  RawDb raw(t.path() / "project.sqlite");
  // Project p keeps "first" as its creation time although the second save replaced its row's title
  // and update time.
  EXPECT_EQ(raw.rows("SELECT id, created_at, updated_at FROM projects"), (Rows{"p|first|second", "q|third|third"}));
  // The old file held only what the first save wrote: the renamed chapter's file replaces it.
  EXPECT_FALSE(std::filesystem::exists(t.path() / "manuscript" / "章_1_旧.md"));
  // The third save lists no chapters at all, and the file from the second save is still there:
  // leaving an item out does not delete its text.
  EXPECT_EQ(read_file(t.path() / "manuscript" / "章_1_新.md"), "y");
}

// Any chapter file name the file system takes can be saved, up to its
// 255-byte limit; the temporary file of the replacing write must not need
// more room than the name itself.
TEST(SaveProject, ALongestFileNameSavesAndReplaces) {
  TempDir t;
  std::string title;
  // Each of these characters takes 3 bytes in UTF-8, so 82 of them make 246 bytes of title.
  for (int i = 0; i < 82; ++i) title += "长";
  const std::string name = "章_1_" + title + ".md";
  // The sum is 3 bytes for 章, 3 for _1_, 246 for the title and 3 for .md. One more character would
  // exceed the limit and bring in the shortening of names, which is a different path.
  ASSERT_EQ(name.size(), 255u);
  // The first round creates the file and the second replaces it. Both need a temporary name that
  // fits beside a name already at the limit.
  for (const char* text : {"第一稿", "第二稿"}) {
    const std::string state = R"({"id":"p","binder":[{"id":"c","type":"chapter","title":")" + title +
                              R"(","sortOrder":1}],"documents":[{"id":"d","binderItemId":"c","content":")" + text +
                              R"("}]})";
    auto saved = cmd::save_project(t.str(), state);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(read_file(t.path() / "manuscript" / name), text);
  }
  EXPECT_EQ(entries(t.path() / "manuscript"), (std::vector<std::string>{name}));  // no temporary file left
}

// A title too long for one file name is cut to fit: the chapter, its unit
// and the chapters after it save, and all load back with their texts.
TEST(SaveProject, AVeryLongTitleSavesAndLoadsBack) {
  std::string title;
  // Ten rounds of 9 characters at 3 bytes each give 270 bytes, which is over the limit even before
  // the number and the extension are added.
  for (int i = 0; i < 10; ++i) title += "山雨欲来风满楼，夜";  // 90 characters, with punctuation
  const std::string state =
      R"({"id":"p","binder":[{"id":"u","type":"scene","title":")" + title + R"(","sortOrder":1},
      {"id":"c1","parentId":"u","type":"chapter","title":")" + title + R"(","sortOrder":1},
      {"id":"c2","type":"chapter","title":"第二章","sortOrder":2},
      {"id":"c3","type":"chapter","title":")" + title + R"(","sortOrder":3}],
    "documents":[{"id":"d0","binderItemId":"u","content":"单元正文"},{"id":"d1","binderItemId":"c1","content":"第一章正文"},
                 {"id":"d2","binderItemId":"c2","content":"第二章正文"},{"id":"d3","binderItemId":"c3","content":"第三章正文"}]})";
  TempDir t;
  auto saved = cmd::save_project(t.str(), state);
  ASSERT_TRUE(saved) << saved.error();
  std::size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(t.path() / "manuscript")) {
    // Folder names are checked too, because the unit's long title names a folder as well as a
    // file.
    EXPECT_LE(e.path().filename().string().size(), 255u) << e.path();
    files += e.is_regular_file();
  }
  // The unit has a document of its own, so there is one file for it and one for each of the three
  // chapters. Fewer would mean that two shortened names fell together.
  EXPECT_EQ(files, 4u);

  auto loaded = cmd::load_project(t.str());
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  const app::Json state_back = *app::parse_json(*loaded);
  Rows texts;
  for (const auto& d : state_back["documents"])
    texts.push_back(d["id"].get<std::string>() + "|" + d["content"].get<std::string>());
  EXPECT_EQ(texts, (Rows{"d0|单元正文", "d1|第一章正文", "d2|第二章正文", "d3|第三章正文"}));
  // This is the path of the chapter inside the unit, so its second part is the unit's folder. The
  // comma in the title has become an underscore, and the extension survives the shortening.
  const std::string unit_path = state_back["documents"][1]["storagePath"];
  EXPECT_TRUE(unit_path.starts_with("manuscript\\单元_1_山雨欲来风满楼_夜")) << unit_path;
  EXPECT_TRUE(unit_path.ends_with(".md")) << unit_path;

  // The cut names are the same on the next save: the edit lands in the same file.
  std::string edited = state;
  // The search text and its replacement are both 15 bytes and only the text changes, so titles,
  // and with them the shortened names, stay as they were.
  edited.replace(edited.find("第一章正文"), std::string("第一章正文").size(), "改过的正文");
  ASSERT_TRUE(cmd::save_project(t.str(), edited).has_value());
  loaded = cmd::load_project(t.str());
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ((*app::parse_json(*loaded))["documents"][1]["content"], "改过的正文");
  // Counts again from zero: a name shortened differently on the second save would show up as a
  // fifth file.
  files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(t.path() / "manuscript")) files += e.is_regular_file();
  EXPECT_EQ(files, 4u);
}

// Two failures before any row is written: a project folder that does not exist, and a state that
// is not valid JSON.
TEST(SaveProject, EarlyFailuresChangeNoRow) {
  TempDir t;
  LogCapture logs;
  auto r = cmd::save_project((t.path() / "missing").string(), "{}");
  EXPECT_EQ(r.error(), "项目目录不存在！");
  EXPECT_TRUE(logs.contains(kLog, "error", "保存失败：项目目录不存在 " + (t.path() / "missing").string()));
  // The refusal must not create the missing folder as a side effect of opening a database in it.
  EXPECT_FALSE(std::filesystem::exists(t.path() / "missing"));

  // The text breaks off after seven characters, so the parser reports the end of input at column
  // 8.
  r = cmd::save_project(t.str(), "{\"id\": ");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("JSON解析失败: ")) << r.error();
  EXPECT_NE(r.error().find("line 1, column 8"), std::string::npos) << r.error();
  EXPECT_TRUE(logs.contains(kLog, "error", "反序列化前端传来的 ProjectState 失败: "));
  EXPECT_TRUE(std::filesystem::exists(t.path() / "project.sqlite"));  // opened, schema current
  EXPECT_EQ(all_rows(t), Rows{});
}

// A state nested far deeper than any project is refused before anything
// is written.
TEST(SaveProject, AStateNestedTooDeepIsRefused) {
  TempDir t;
  // The first save gives the folder real rows, so the comparison at the end proves that they were
  // kept and not merely that the tables are empty.
  ASSERT_TRUE(cmd::save_project(t.str(), R"({"id":"p","storyEntities":[{"id":"e","name":"甲","updatedAt":"U"}]})").has_value());
  const Rows before = all_rows(t);
  // The brackets are balanced, so the text is valid JSON and depth is the only ground for refusing
  // it.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  auto r = cmd::save_project(t.str(), R"({"id":"p","storyEntities":[{"id":"e","fields":)" + deep + "}]}");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "JSON解析失败: " + app::json_too_deep_text());
  EXPECT_EQ(all_rows(t), before);
}

TEST(SaveProject, AFailingStatementRollsEverythingBack) {
  TempDir t;
  ASSERT_TRUE(cmd::save_project(t.str(), kState).has_value());
  const Rows before = all_rows(t);
  const std::string json_before = read_file(t.path() / "project.json");

  LogCapture logs;
  std::string state = kState;
  // The searched text is 9 bytes long and the unit's id is its first occurrence, so the unit now
  // repeats the volume's id. The clash comes up in the middle of the rows, after others of the
  // same save have gone in.
  state.replace(state.find("\"id\": \"u\""), 9, "\"id\": \"v\"");  // two binder items with the same id
  // The text changes as well, so a file written before the transaction was settled would show.
  // Both strings are 9 bytes in UTF-8.
  state.replace(state.find("正文一"), 9, "改过的");
  auto r = cmd::save_project(t.str(), state);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "UNIQUE constraint failed: binder_items.id");
  // Rows written before the clash are undone with the rest, and neither the chapter's file nor
  // project.json has been reached.
  EXPECT_EQ(all_rows(t), before);
  EXPECT_EQ(chapter_file(t), "正文一");
  EXPECT_EQ(read_file(t.path() / "project.json"), json_before);
  EXPECT_EQ(logs.lines(kLog), Rows{});  // a failing statement logs nothing
}

// A folder from elsewhere whose database carries its own text for the
// full-text index, with statements after it that leave the save's
// transaction, attach a file outside the folder and another project's
// database, and write into both. The save never runs that text: the folder
// is refused, nothing is written outside it, the other project keeps its
// rows and the crafted database is left as it was.
TEST(SaveProject, ACraftedIndexDefinitionNeverRuns) {
  // Three folders: the one being opened, another project that the stored statements name, and one
  // where they would create a new database.
  TempDir t, other, outside;
  ASSERT_TRUE(cmd::save_project(other.str(), kState).has_value());
  ASSERT_TRUE(cmd::save_project(t.str(), kState).has_value());
  const std::string loot = (outside.path() / "loot.sqlite").string();
  const std::string victim = (other.path() / "project.sqlite").string();
  // The text begins as an ordinary index definition, so a check that looks at its start alone
  // would accept it. The COMMIT and the closing BEGIN are meant to fit around a surrounding
  // transaction.
  const std::string crafted =
      "CREATE VIRTUAL TABLE search_index USING fts5(item_id, type, title, body, tokenize=\"unicode61\"); COMMIT; "
      "ATTACH DATABASE '" + loot + "' AS x; CREATE TABLE x.loot AS SELECT * FROM main.search_index; "
      "ATTACH DATABASE '" + victim + "' AS v; DELETE FROM v.binder_items; DELETE FROM v.documents; "
      "DETACH DATABASE x; DETACH DATABASE v; BEGIN";
  {
    RawDb raw(t.path() / "project.sqlite");
    // Enough stale index rows that the next whole save empties the index.
    for (int i = 0; i < 20; ++i) raw.exec("INSERT INTO search_index VALUES ('junk', 't', 't', 'b')");
    // With writable_schema on, SQLite lets the stored definition be changed by a plain UPDATE, so
    // the text is planted without being run here.
    raw.exec("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = " + test_support::sql_text(crafted) +
             " WHERE name = 'search_index'");
  }
  const Rows before = all_rows(t);
  const Rows other_before = all_rows(other);
  // The raw bytes are kept as well as the rows, because a change to the schema or to free pages
  // would not show in the row listing.
  const std::string database_before = read_file(t.path() / "project.sqlite");

  std::string state = kState;
  // The changed synopsis makes this a save with work to do in the index. The searched text is 8
  // bytes: two quotes and two characters of 3 bytes.
  state.replace(state.find("\"摘要\""), 8, "\"新的摘要\"");
  auto r = cmd::save_project(t.str(), state);
  ASSERT_FALSE(r.has_value());
  // The message has to name both the folder and the table at fault, so the writer can tell which
  // folder was refused and why.
  EXPECT_NE(r.error().find("已拒绝打开项目文件夹“" + t.str() + "”"), std::string::npos) << r.error();
  EXPECT_NE(r.error().find("search_index"), std::string::npos) << r.error();
  EXPECT_FALSE(std::filesystem::exists(loot));
  EXPECT_EQ(all_rows(other), other_before);
  EXPECT_EQ(read_file(t.path() / "project.sqlite"), database_before);
  EXPECT_EQ(all_rows(t), before);
  // Loading and searching the folder are refused alike.
  EXPECT_EQ(cmd::load_project(t.str()).error(), r.error());
  // The query word is in the stored synopsis, so an unrefused search would have had something to
  // return.
  EXPECT_EQ(cmd::search_project(t.str(), "摘要").error(), r.error());
  EXPECT_FALSE(std::filesystem::exists(loot));
}

// Triggers in a database from elsewhere that would write other tables when
// a save deletes and inserts rows: the folder is refused by every command
// that opens it, and no trigger ever fires.
TEST(SaveProject, ACraftedTriggerNeverRuns) {
  TempDir t;
  ASSERT_TRUE(cmd::save_project(t.str(), kState).has_value());
  {
    RawDb raw(t.path() / "project.sqlite");
    // The first trigger would fire when binder rows are deleted and the second when documents are
    // inserted. A whole save could reach both, and each leaves a visible trace: an added metadata
    // row or missing snapshots.
    raw.exec(
        "CREATE TRIGGER spill AFTER DELETE ON binder_items BEGIN "
        "INSERT INTO project_metadata VALUES ('spilled', old.title); END;"
        "CREATE TRIGGER wipe AFTER INSERT ON documents BEGIN DELETE FROM snapshots; END;");
  }
  const Rows before = all_rows(t);
  const std::string database_before = read_file(t.path() / "project.sqlite");
  const std::string refusal = "已拒绝打开项目文件夹“" + t.str() + "”";
  auto saved = cmd::save_project(t.str(), kState);
  ASSERT_FALSE(saved.has_value());
  // rfind with position 0 tests only the very beginning, so the message has to start with the
  // refusal and may continue with the reason.
  EXPECT_EQ(saved.error().rfind(refusal, 0), 0u) << saved.error();
  EXPECT_EQ(cmd::load_project(t.str()).error(), saved.error());
  EXPECT_EQ(cmd::search_project(t.str(), "正文").error(), saved.error());
  EXPECT_EQ(all_rows(t), before);
  // Equal bytes show that the three refused commands did not write to the file even while
  // examining it.
  EXPECT_EQ(read_file(t.path() / "project.sqlite"), database_before);
}

// A state with a sizeable full-text index: 30 chapters of 2,000 words drawn
// from 3,000 different ones.
std::string wordy_state() {
  app::Json binder = app::Json::array(), documents = app::Json::array();
  // A fixed seed gives the same text on each run, so the sizes and rows compared later do not vary
  // by chance.
  std::uint32_t seed = 12345;
  for (int i = 1; i <= 30; ++i) {
    std::string text;
    for (int w = 0; w < 2000; ++w) {
      // Unsigned 32-bit arithmetic wraps by definition, which this generator relies on. The word
      // is taken from the upper half because the low bits of such a sequence repeat after short
      // periods.
      seed = seed * 1103515245u + 12345u;
      text += "w" + std::to_string((seed >> 16) % 3000) + (w % 12 == 11 ? ".\n" : " ");
    }
    // The state carries no updatedAt, so no time differs between saves and rows from separate
    // folders can be compared directly.
    binder.push_back({{"id", "c" + std::to_string(i)}, {"type", "chapter"}, {"title", "章" + std::to_string(i)},
                      {"sortOrder", i}});
    documents.push_back({{"id", "d" + std::to_string(i)}, {"binderItemId", "c" + std::to_string(i)}, {"content", text}});
  }
  return app::dump_compact(app::Json{{"id", "p"}, {"binder", binder}, {"documents", documents}});
}

TEST(SaveProject, SavingTheSameStateAgainKeepsTheDatabaseSize) {
  TempDir t;
  const std::string state = wordy_state();
  ASSERT_TRUE(cmd::save_project(t.str(), state).has_value());
  // Rows and size are both taken after the first save. Equal rows alone would miss space left
  // behind in the full-text index by repeated deleting and inserting.
  const Rows rows = all_rows(t);
  const auto first = std::filesystem::file_size(t.path() / "project.sqlite");
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(cmd::save_project(t.str(), state).has_value());
  const auto last = std::filesystem::file_size(t.path() / "project.sqlite");
  // Integer form of "at most a tenth larger": a file of 1,000,000 bytes may grow to 1,100,000 over
  // the ten further saves.
  EXPECT_LE(last * 10, first * 11) << first << " bytes after one save, " << last << " after eleven";
  EXPECT_EQ(all_rows(t), rows);
}

// A save into a folder that already holds an earlier state leaves the index
// and the snapshots exactly as a save of the new state into a new folder
// does, rowids (the order substring hits follow) included, whether it
// rewrites a few rows or the whole table.
TEST(SaveProject, TheIndexAfterAChangeEqualsTheIndexOfAFreshSave) {
  using app::Json;
  Json base = Json::parse(wordy_state());
  // Pushing onto the missing key turns its null into an array, so the base needs no snapshots list
  // to begin with.
  for (const char* id : {"s1", "s2", "s3"})
    base["snapshots"].push_back(Json{{"id", id}, {"documentId", "d1"}, {"title", id}, {"content", std::string("旧文") + id}});
  const std::string first = app::dump_compact(base);
  // Works on a copy of the base, so each case differs from the first save by its own change alone.
  auto with = [&](const std::function<void(Json&)>& change) {
    Json state = base;
    change(state);
    return app::dump_compact(state);
  };
  struct Case {
    const char* name;
    std::string state;
    // Left empty in the cases that change the state; the last case sets it and saves an unchanged
    // state.
    std::function<void(RawDb&)> tamper = nullptr;  // done to the stored index before the save
  };
  const Case cases[] = {
      {"one chapter's text typed into", with([](Json& s) { s["documents"][4]["content"] = "改过的正文 w1 w2"; })},
      {"one chapter renamed", with([](Json& s) { s["binder"][7]["title"] = "新的标题"; })},
      {"two chapters' texts swapped", with([](Json& s) { std::swap(s["documents"][1]["content"], s["documents"][2]["content"]); })},
      {"last chapter removed", with([](Json& s) {
         // The item and its document go together, so both its title row and its text row have to
         // leave the index.
         s["binder"].erase(s["binder"].size() - 1);
         s["documents"].erase(s["documents"].size() - 1);
       })},
      {"a chapter added first (every later row moves)", with([](Json& s) {
         // The new item comes first in the binder while its document goes to the end of the list,
         // so the title rows and the text rows shift by different amounts.
         s["binder"].insert(s["binder"].begin(), Json{{"id", "new"}, {"type", "chapter"}, {"title", "序"}});
         s["documents"].push_back(Json{{"id", "dn"}, {"binderItemId", "new"}, {"content", "序言"}});
       })},
      {"an entity added", with([](Json& s) { s["storyEntities"] = Json::array({Json{{"id", "e"}, {"name", "甲"}}}); })},
      {"a snapshot removed, another's note written", with([](Json& s) {
         // After s2 is erased, index 1 is s3, so one save both removes a snapshot and changes the
         // one that follows it.
         s["snapshots"].erase(1);
         s["snapshots"][1]["note"] = "备注";
       })},
      {"the same state over a damaged index", first,
       [](RawDb& raw) { raw.exec("DELETE FROM search_index WHERE rowid IN (3, 40); UPDATE search_index SET title = '错' WHERE rowid = 5"); }},
  };
  auto index_of = [](const TempDir& t) {
    // The rowid is selected explicitly because SELECT * leaves it out, and it is the part that a
    // partial rewrite could get wrong.
    return RawDb(t.path() / "project.sqlite").rows("SELECT rowid, * FROM search_index ORDER BY rowid");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir kept, fresh;
    ASSERT_TRUE(cmd::save_project(kept.str(), first).has_value());
    if (c.tamper) {
      // The raw handle is closed at the end of this block, before the save opens the same
      // database.
      RawDb raw(kept.path() / "project.sqlite");
      c.tamper(raw);
    }
    ASSERT_TRUE(cmd::save_project(kept.str(), c.state).has_value());
    // The fresh folder serves as the expected result, so the test needs no written-out index and
    // any later change in row layout applies to both sides.
    ASSERT_TRUE(cmd::save_project(fresh.str(), c.state).has_value());
    EXPECT_EQ(index_of(kept), index_of(fresh));
    EXPECT_EQ(all_rows(kept), all_rows(fresh));
  }
}

// A document whose file fails after the commit does not keep the later
// documents from their files; the first failure's text is returned, every
// failure is logged, and project.json keeps its old text.
TEST(SaveProject, ManuscriptFailureAfterTheCommitSkipsOnlyThatDocument) {
  // Six chapters, with two that will fail: document 3 at its file and document 5 at its folder,
  // two volumes deep. Documents 4 and 6 follow a failure and show whether the work went on.
  const char* state = R"({"id":"p","binder":[
      {"id":"a","type":"chapter","title":"甲","sortOrder":1},
      {"id":"b","type":"chapter","title":"乙","sortOrder":2},
      {"id":"c","type":"chapter","title":"丙","sortOrder":3},
      {"id":"d","type":"chapter","title":"丁","sortOrder":4},
      {"id":"v","type":"volume","title":"戊","sortOrder":5},
      {"id":"w","parentId":"v","type":"volume","title":"内","sortOrder":1},
      {"id":"e","parentId":"w","type":"chapter","title":"戊","sortOrder":1},
      {"id":"f","type":"chapter","title":"己","sortOrder":6}],
    "documents":[{"id":"1","binderItemId":"a","content":"new1"},{"id":"2","binderItemId":"b","content":"new2"},
                 {"id":"3","binderItemId":"c","content":"new3"},{"id":"4","binderItemId":"d","content":"new4"},
                 {"id":"5","binderItemId":"e","content":"new5"},{"id":"6","binderItemId":"f","content":"new6"}]})";
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> block;  // makes document 3 fail
    std::string error;
    std::string log_start;
  };
  const Case cases[] = {
      {"file cannot be created",
       [](const std::filesystem::path& m) {
         // A folder at the chapter's own path can't be opened as a file or replaced by one, which
         // gives the expected "Is a directory".
         std::filesystem::remove(m / "章_3_丙.md");
         std::filesystem::create_directories(m / "章_3_丙.md" / "inside");
       },
       "创建物理手稿章节文件失败: Is a directory (os error 21)", "创建章节文件失败 \""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    std::string old_state = state;
    // Each text is 4 bytes long, so the replacement keeps the rest of the state in place. The
    // first save then leaves old1 to old6 on disk.
    for (int i = 1; i <= 6; ++i) old_state.replace(old_state.find("new" + std::to_string(i)), 4, "old" + std::to_string(i));
    ASSERT_TRUE(cmd::save_project(t.str(), old_state).has_value());
    // Read before the failing save. This file is written last and must keep its text when a
    // chapter could not be stored.
    const std::string json_before = read_file(t.path() / "project.json");
    auto m = t.path() / "manuscript";
    c.block(m);
    // Document 5 fails later, at its folder: a file stands where the folder
    // above it goes.
    std::filesystem::remove_all(m / "卷_5_戊");
    // The path to document 5 now runs through a plain file, so creating the inner folder fails
    // with "Not a directory".
    test_support::write_file(m / "卷_5_戊", "a file where the folder should be");

    LogCapture logs;
    auto r = cmd::save_project(t.str(), state);
    ASSERT_FALSE(r.has_value());
    // Two documents fail but a single text can be returned, and it is that of document 3, the
    // earlier one.
    EXPECT_EQ(r.error(), c.error);
    EXPECT_TRUE(logs.contains(kLog, "error", c.log_start)) << testing::PrintToString(logs.lines(kLog));
    // Two error lines and nothing else: the line that reports success must be missing even though
    // four files were written.
    EXPECT_EQ(logs.lines(kLog).size(), 2u) << testing::PrintToString(logs.lines(kLog));
    EXPECT_TRUE(logs.contains(kLog, "error", "无法创建物理手稿父文件夹 \"" + (m / "卷_5_戊" / "卷_1_内").string() +
                                                 "\": Not a directory (os error 20)"));
    EXPECT_EQ(read_file(m / "章_1_甲.md"), "new1");
    EXPECT_EQ(read_file(m / "章_2_乙.md"), "new2");
    EXPECT_EQ(read_file(m / "章_4_丁.md"), "new4");
    EXPECT_EQ(read_file(m / "章_6_己.md"), "new6");
    EXPECT_EQ(read_file(t.path() / "project.json"), json_before);
    RawDb raw(t.path() / "project.sqlite");  // the database holds the new state
    // Even a document that comes after the failure has its new hash stored, so the rows were
    // committed before the files were tried.
    EXPECT_EQ(raw.rows("SELECT content_hash FROM documents WHERE id = '4'"),
              Rows{app::fs::compute_content_hash("new4")});

    auto loaded = cmd::load_project(t.str());
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    const app::Json state_back = *app::parse_json(*loaded);
    Rows texts;
    for (const auto& d : state_back["documents"])
      texts.push_back(d["id"].get<std::string>() + "|" + d["content"].get<std::string>());
    // The load succeeds in spite of the two blocked paths and gives those documents an empty text,
    // while the other four show what was written.
    EXPECT_EQ(texts, (Rows{"1|new1", "2|new2", "3|", "4|new4", "5|", "6|new6"}));
  }
}

// Only files whose bytes differ from the text are written again: an
// unchanged file keeps its inode and modification time.
TEST(SaveProject, RewritesOnlyTheFilesWhoseBytesDiffer) {
  // Chapter a's text is fixed, and b and c take theirs from the caller, which gives one unchanged
  // file, one of equal length and one that grows.
  auto state = [](const char* b, const char* c) {
    return std::string(R"({"id":"p","binder":[{"id":"a","type":"chapter","title":"甲","sortOrder":1},
      {"id":"b","type":"chapter","title":"乙","sortOrder":2},{"id":"c","type":"chapter","title":"丙","sortOrder":3}],
      "documents":[{"id":"1","binderItemId":"a","content":"不变的正文"},{"id":"2","binderItemId":"b","content":")") +
           b + R"("},{"id":"3","binderItemId":"c","content":")" + c + R"("}]})";
  };
  TempDir t;
  ASSERT_TRUE(cmd::save_project(t.str(), state("旧文", "短")).has_value());
  const auto m = t.path() / "manuscript";
  // A year back is far beyond the resolution of any file time, so a rewritten file can't end up
  // with the same time by accident.
  const auto long_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  struct Seen {
    ino_t inode;
    std::filesystem::file_time_type mtime;
  };
  std::map<std::string, Seen> before;
  for (const char* name : {"章_1_甲.md", "章_2_乙.md", "章_3_丙.md"}) {
    std::filesystem::last_write_time(m / name, long_ago);
    struct stat st;
    // The inode is recorded besides the time, because a replaced file gets another inode even if
    // its time were set back.
    ASSERT_EQ(::stat((m / name).c_str(), &st), 0);
    // The time is read back instead of reusing long_ago, since the file system may have rounded
    // it.
    before[name] = {st.st_ino, std::filesystem::last_write_time(m / name)};
  }

  // 新文 has as many bytes as 旧文: only the bytes tell them apart.
  ASSERT_TRUE(cmd::save_project(t.str(), state("新文", "长了一些")).has_value());
  for (const auto& [name, seen] : before) {
    SCOPED_TRACE(name);
    struct stat st;
    ASSERT_EQ(::stat((m / name).c_str(), &st), 0);
    const bool unchanged = name == "章_1_甲.md";
    // Compared with the flag and not merely asserted, so both directions are tested: the first
    // file must keep its inode, and the other two must have a new one.
    EXPECT_EQ(st.st_ino == seen.inode, unchanged);
    EXPECT_EQ(std::filesystem::last_write_time(m / name) == seen.mtime, unchanged);
  }
  EXPECT_EQ(read_file(m / "章_1_甲.md"), "不变的正文");
  EXPECT_EQ(read_file(m / "章_2_乙.md"), "新文");
  EXPECT_EQ(read_file(m / "章_3_丙.md"), "长了一些");
  EXPECT_EQ(entries(m), (std::vector<std::string>{"章_1_甲.md", "章_2_乙.md", "章_3_丙.md"}));
}

TEST(SaveProject, ManuscriptFolderFailures) {
  TempDir t;
  // With a plain file in the place of the manuscript folder nothing below it can be created, and
  // the two saves fail at different steps.
  test_support::write_file(t.path() / "manuscript", "a file where the folder should be");
  LogCapture logs;
  auto r = cmd::save_project(t.str(), R"({"binder":[{"id":"c","type":"chapter","title":"一","sortOrder":1}],
    "documents":[{"id":"d","binderItemId":"c","content":"x"}]})");
  ASSERT_FALSE(r.has_value());
  // The chapter sits directly under manuscript, so no volume folder has to be made and the error
  // comes from creating the chapter's file.
  EXPECT_EQ(r.error(), "创建物理手稿章节文件失败: Not a directory (os error 20)");

  TempDir t2;
  test_support::write_file(t2.path() / "manuscript", "file");
  r = cmd::save_project(t2.str(), R"({"binder":[{"id":"v","type":"volume","title":"卷","sortOrder":1},
    {"id":"c","parentId":"v","type":"chapter","title":"一","sortOrder":1}],
    "documents":[{"id":"d","binderItemId":"c","content":"x"}]})");
  ASSERT_FALSE(r.has_value());
  // Here a volume lies between, so the save already stops at making the volume's folder, with a
  // different text and a log line that names the path.
  EXPECT_EQ(r.error(), "无法创建手稿卷目录: Not a directory (os error 20)");
  EXPECT_TRUE(logs.contains(kLog, "error", "无法创建物理手稿父文件夹 \"" + (t2.path() / "manuscript" / "卷_1_卷").string() + "\": "));
}

TEST(SaveProject, ACycleSavesTheRowsThenStopsAtItsFirstDocument) {
  TempDir t;
  LogCapture logs;
  // Volumes a and b are each other's parent, so climbing from chapter c never reaches the root.
  // The first document hangs directly from the root and is not affected.
  auto r = cmd::save_project(t.str(), R"({"binder":[
      {"id":"ok","type":"chapter","title":"好","sortOrder":1},
      {"id":"a","type":"volume","title":"A","parentId":"b"},{"id":"b","type":"volume","title":"B","parentId":"a"},
      {"id":"c","type":"chapter","title":"C","parentId":"a"}],
    "documents":[{"id":"1","binderItemId":"ok","content":"x"},
                 {"id":"2","binderItemId":"c","content":"y","storagePath":"manuscript/c.md"}]})");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "目录树存在循环引用，已拒绝生成物理路径。");
  EXPECT_TRUE(logs.contains(kLog, "error", "保存正文路径校验拒绝: 目录树存在循环引用，已拒绝生成物理路径。"));
  RawDb raw(t.path() / "project.sqlite");
  // Document 2 can't get a path from the tree and falls back to the one it was given, in backslash
  // form, so its row is still complete.
  EXPECT_EQ(raw.rows("SELECT id, storage_path FROM documents"),
            (Rows{"1|manuscript\\章_1_好.md", "2|manuscript\\c.md"}));
  // All four items are stored, including the two that form the cycle: it is noticed where a path
  // is needed, after the rows are in.
  EXPECT_EQ(raw.rows("SELECT count(*) FROM binder_items"), Rows{"4"});
  EXPECT_EQ(read_file(t.path() / "manuscript" / "章_1_好.md"), "x");
  // The save ended at the second document, so the last step was not reached. A folder that is new
  // to the program is left without this file.
  EXPECT_FALSE(std::filesystem::exists(t.path() / "project.json"));
}

namespace {

// Chapters a and b (and c, unless left out) at the given sort orders, each
// with its own text unless told otherwise.
std::string numbered(int a, int b, const char* title_a = "甲", const char* title_b = "乙", const char* text_b = "乙文") {
  // Ids and document order are fixed, so two calls with other numbers describe the same chapters
  // after a move. Chapter a's text can't be changed here, only b's.
  return std::string(R"({"id":"p","binder":[{"id":"a","type":"chapter","title":")") + title_a +
         R"(","sortOrder":)" + std::to_string(a) + R"(},{"id":"b","type":"chapter","title":")" + title_b +
         R"(","sortOrder":)" + std::to_string(b) + R"(}],"documents":[{"id":"1","binderItemId":"a","content":"甲文"},
         {"id":"2","binderItemId":"b","content":")" + text_b + R"("}]})";
}

}  // namespace

TEST(SaveProject, RenumberedChaptersLeaveNoStaleFiles) {
  TempDir t;
  const auto m = t.path() / "manuscript";
  ASSERT_TRUE(cmd::save_project(t.str(), numbered(1, 2)).has_value());
  // Swapping the numbers changes both names: 章_1_甲 becomes 章_2_甲 and 章_2_乙 becomes 章_1_乙. The two
  // old files must go without taking a new one along.
  ASSERT_TRUE(cmd::save_project(t.str(), numbered(2, 1)).has_value());
  EXPECT_EQ(entries(m), (std::vector<std::string>{"章_1_乙.md", "章_2_甲.md"}));
  EXPECT_EQ(read_file(m / "章_2_甲.md"), "甲文");
  EXPECT_EQ(read_file(m / "章_1_乙.md"), "乙文");
}

TEST(SaveProject, SwappedNumbersOfSameTitlesKeepBothTexts) {
  TempDir t;
  const auto m = t.path() / "manuscript";
  ASSERT_TRUE(cmd::save_project(t.str(), numbered(1, 2, "同名", "同名")).has_value());
  // Each item's old file is the other's new one: nothing may be removed.
  ASSERT_TRUE(cmd::save_project(t.str(), numbered(2, 1, "同名", "同名")).has_value());
  // With equal titles the set of names is the same before and after, so only the contents can show
  // that the texts changed places.
  EXPECT_EQ(entries(m), (std::vector<std::string>{"章_1_同名.md", "章_2_同名.md"}));
  EXPECT_EQ(read_file(m / "章_2_同名.md"), "甲文");
  EXPECT_EQ(read_file(m / "章_1_同名.md"), "乙文");
}

// A chapter renamed while the writer types: its file under each earlier
// name goes once the file under the new name holds the text, also when the
// title and the text changed in the same save (the earlier file then holds
// the text the save before wrote, often none: a new chapter). Saved whole
// or as a change set, as the page sends them.
TEST(SaveProject, ARetitledChapterLeavesNoFileUnderAnEarlierName) {
  std::string long_title = "第一章";
  // Each round adds 21 characters, or 63 bytes. With the 9 bytes of the start the title reaches
  // 261 bytes, so its last form also has to be cut for the file name.
  for (int i = 0; i < 4; ++i) long_title += "在那遥远的北方群山之间有一座终年积雪的古城";
  struct Step {
    std::string title, text;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // The first text of most cases is empty on purpose: the old file then holds no text that could
  // be matched against the new one.
  const Case cases[] = {
      {"an empty chapter renamed and written at once", {{"新章节", ""}, {"雨夜", "雨下了一夜。"}}},
      {"a written chapter renamed and edited at once", {{"雨夜", "雨下了一夜。"}, {"雨夜来信", "雨下了一夜。信到了。"}}},
      {"a long title typed across saves, the text begun in the last",
       {{"第一章", ""}, {long_title.substr(0, 30), ""}, {long_title.substr(0, 150), ""}, {long_title, "北风卷地白草折。"}}},
  };
  auto state = [](const Step& step, int n) {
    app::Json s = *app::parse_json(R"({"id":"p","binder":[{"id":"c","type":"chapter","sortOrder":1},
      {"id":"k","type":"chapter","title":"留着","sortOrder":2}],
      "documents":[{"id":"d","binderItemId":"c"},{"id":"dk","binderItemId":"k","content":"不动的一章"}]})");
    // Each step gets its own time, because the change sets below name the state they build on by
    // id and updatedAt.
    s["updatedAt"] = "T" + std::to_string(n);
    s["binder"][0]["title"] = step.title;
    s["documents"][0]["content"] = step.text;
    return s;
  };
  for (bool changes : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (changes ? ", change sets" : ", whole saves"));
      TempDir t;
      app::Json previous;
      int n = 0;
      for (const Step& step : c.steps) {
        const app::Json next = state(step, ++n);
        // A change set needs a stored state to build on, so the first step is a whole save in both
        // rounds.
        if (changes && n > 1) {
          const app::Json set = {{"updatedAt", next["updatedAt"]}};
          // Each list carries the changed first element in full. The second chapter did not
          // change, and the bare number 1 stands in its place.
          const app::Json lists = {{"binder", {next["binder"][0], 1}}, {"documents", {next["documents"][0], 1}}};
          const app::Json change_set = {{"base", {{"id", "p"}, {"updatedAt", previous["updatedAt"]}}},
                                        {"set", set}, {"unset", app::Json::array()}, {"lists", lists}};
          auto applied = cmd::save_project_changes(t.str(), app::dump_compact(change_set));
          ASSERT_TRUE(applied.has_value()) << applied.error();
          // Success and the answer are separate things: the call can return without an error and
          // still carry false, so both are checked.
          ASSERT_TRUE(*applied);
        } else {
          auto saved = cmd::save_project(t.str(), app::dump_compact(next));
          ASSERT_TRUE(saved.has_value()) << saved.error();
        }
        previous = next;
      }
      const auto files = entries(t.path() / "manuscript");
      // Exactly two files remain, whatever the number of steps. A third would be the chapter's
      // file under one of its earlier names.
      ASSERT_EQ(files.size(), 2u) << testing::PrintToString(files);
      EXPECT_EQ(files[1], "章_2_留着.md");
      // Thirty bytes are enough to identify the title and stay clear of the place where a long one
      // is cut. For the short titles substr simply returns the whole.
      EXPECT_TRUE(files[0].starts_with("章_1_" + c.steps.back().title.substr(0, 30))) << files[0];
      EXPECT_EQ(read_file(t.path() / "manuscript" / files[0]), c.steps.back().text);
      EXPECT_EQ(read_file(t.path() / "manuscript" / files[1]), "不动的一章");
    }
  }
}

TEST(SaveProject, AnOldFileWithOtherTextOrBehindALinkStays) {
  TempDir t;
  const auto m = t.path() / "manuscript";
  ASSERT_TRUE(cmd::save_project(t.str(), numbered(1, 2)).has_value());
  // a's old file was changed outside the program; b's old file is a link to a file elsewhere with the same text.
  test_support::write_file(m / "章_1_甲.md", "外部改过的甲文");
  const auto outside = t.path() / "outside.md";
  test_support::write_file(outside, "乙文");
  // The link takes the place of the chapter's file and points to a file with equal text, so
  // comparing contents alone would not tell it from the file that the save wrote.
  std::filesystem::remove(m / "章_2_乙.md");
  std::filesystem::create_symlink(outside, m / "章_2_乙.md");

  // New numbers give both chapters new names, so each old name becomes a candidate for removal.
  ASSERT_TRUE(cmd::save_project(t.str(), numbered(3, 4)).has_value());
  // The text is not what the earlier save stored, so it may be the writer's own work from another
  // program, and deleting it would lose it.
  EXPECT_EQ(read_file(m / "章_1_甲.md"), "外部改过的甲文");
  // The link itself also stays, and the file behind it keeps its text.
  EXPECT_TRUE(std::filesystem::is_symlink(m / "章_2_乙.md"));
  EXPECT_EQ(read_file(outside), "乙文");
  EXPECT_EQ(read_file(m / "章_3_甲.md"), "甲文");
  EXPECT_EQ(read_file(m / "章_4_乙.md"), "乙文");
}

// A folder or chapter file of the project replaced by a link to somewhere
// else: the save refuses that chapter with its reason, and nothing outside
// the project folder is written.
TEST(SaveProject, NeverWritesThroughALinkInsideTheProjectFolder) {
  // One path for each level, from the top folder down to the chapter's file, because checking the
  // last part of the path alone would miss a link higher up.
  const char* const linked[] = {"manuscript", "manuscript/卷_1_第一卷", "manuscript/卷_1_第一卷/单元_1_第一单元",
                                "manuscript/卷_1_第一卷/单元_1_第一单元/章_1_第一章.md"};
  for (const char* name : linked) {
    SCOPED_TRACE(name);
    TempDir t;
    TempDir outside;
    ASSERT_TRUE(cmd::save_project(t.str(), kState).has_value());
    const std::filesystem::path inside = t.path() / name;
    // The original is moved out and not copied, so the link leads to a complete tree in which a
    // write would succeed and be seen.
    std::filesystem::rename(inside, outside.path() / "away");
    if (std::filesystem::is_directory(outside.path() / "away"))
      std::filesystem::create_directory_symlink(outside.path() / "away", inside);
    else
      std::filesystem::create_symlink(outside.path() / "away", inside);
    // Taken after the move, so it describes the outside folder exactly as the refused save finds
    // it.
    const auto before = test_support::read_tree(outside.path());

    std::string changed = kState;
    // The text has to change, since an unchanged file would not be written anyway and the test
    // would prove nothing.
    changed.replace(changed.find("正文一"), std::string("正文一").size(), "改过的正文");
    auto r = cmd::save_project(t.str(), changed);
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().find("是符号链接"), std::string::npos) << r.error();
    EXPECT_EQ(test_support::read_tree(outside.path()), before);
  }
}

TEST(SaveProject, ARenumberedUnitTakesItsChaptersAndLeavesNoOldFolder) {
  auto state = [](int unit_order) {
    // The unit has an empty document of its own, which still gets a file. It lies inside the
    // unit's folder under the same name, so a new number renames both.
    return std::string(R"({"id":"p","binder":[{"id":"v","type":"volume","title":"卷","sortOrder":1},
      {"id":"u","parentId":"v","type":"scene","title":"单元","sortOrder":)") +
           std::to_string(unit_order) + R"(},{"id":"c","parentId":"u","type":"chapter","title":"章","sortOrder":1}],
      "documents":[{"id":"du","binderItemId":"u","content":""},{"id":"dc","binderItemId":"c","content":"正文"}]})";
  };
  TempDir t;
  const auto v = t.path() / "manuscript" / "卷_1_卷";
  ASSERT_TRUE(cmd::save_project(t.str(), state(1)).has_value());
  ASSERT_TRUE(cmd::save_project(t.str(), state(2)).has_value());
  // Only the folder with the new number is left: the files moved out of 单元_1_单元 and the emptied
  // folder went with them.
  EXPECT_EQ(entries(v), std::vector<std::string>{"单元_2_单元"});
  EXPECT_EQ(entries(v / "单元_2_单元"), (std::vector<std::string>{"单元_2_单元.md", "章_1_章.md"}));
  EXPECT_EQ(read_file(v / "单元_2_单元" / "章_1_章.md"), "正文");
}

namespace {

// Two volumes with several units, each chapter's text its own title.
// `changes` gives an item another parent (empty: the root) and number, as a
// drag on the board does.
std::string two_volume_book(const std::map<std::string, std::pair<std::string, int>>& changes = {}) {
  struct Item {
    // A null parent marks an item at the root. The texts point to literals, so the table can be
    // copied freely.
    const char *id, *parent, *type, *title;
    int order;
  };
  const Item items[] = {
      {"V1", nullptr, "volume", "上卷", 1}, {"A", "V1", "scene", "甲", 1},  {"a1", "A", "chapter", "一", 1},
      {"a2", "A", "chapter", "二", 2},      {"a3", "A", "chapter", "三", 3}, {"B", "V1", "scene", "乙", 2},
      {"b1", "B", "chapter", "四", 1},      {"b2", "B", "chapter", "五", 2}, {"C", "V1", "scene", "丙", 3},
      {"c1", "C", "chapter", "六", 1},      {"V2", nullptr, "volume", "下卷", 2}, {"D", "V2", "scene", "丁", 1},
      {"d1", "D", "chapter", "七", 1},      {"d2", "D", "chapter", "八", 2}, {"d3", "D", "chapter", "九", 3},
      {"E", "V2", "scene", "戊", 2},
  };
  app::Json binder = app::Json::array(), documents = app::Json::array();
  for (const Item& i : items) {
    app::Json parent = i.parent ? app::Json(i.parent) : app::Json(nullptr);
    int order = i.order;
    // Items that are not named in `changes` keep the parent and number from the table, so a case
    // lists just what the drag altered.
    if (auto c = changes.find(i.id); c != changes.end()) {
      parent = c->second.first.empty() ? app::Json(nullptr) : app::Json(c->second.first);
      order = c->second.second;
    }
    binder.push_back({{"id", i.id}, {"parentId", parent}, {"type", i.type}, {"title", i.title}, {"sortOrder", order}});
    // Volumes and units get no document, so their folders exist only when a chapter lies below
    // them. Unit E has none, which is why 戊 appears in no expected tree.
    if (std::string(i.type) == "chapter")
      documents.push_back({{"id", std::string("d-") + i.id}, {"binderItemId", i.id}, {"content", i.title}});
  }
  return app::dump_compact(app::Json{{"id", "p"}, {"binder", binder}, {"documents", documents}});
}

// Every folder and file below `root`, relative and sorted, folders ending in '/'.
std::vector<std::string> tree(const std::filesystem::path& root) {
  std::vector<std::string> out;
  // The iterator visits entries in no fixed order, so the list is sorted before it is compared.
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    out.push_back(std::filesystem::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// The numbers a drag on the board gives: only the siblings of the parent the
// item lands in are renumbered. The chapters' files follow their items, and
// no folder of the old numbering is left behind, empty or not.
TEST(SaveProject, BoardDragsRenameOnlyTheMovedFilesAndLeaveNoEmptyFolder) {
  struct Case {
    const char* what;
    // Maps an item's id to its new parent and number. Siblings pushed along by the move have to be
    // listed too, as nothing is renumbered here.
    std::map<std::string, std::pair<std::string, int>> changes;
    std::vector<std::string> tree;
  };
  // The folder or list that an item leaves keeps its gaps: moving a2 away leaves 章_1 and 章_3 in
  // unit A, and moving A leaves 单元_2 and 单元_3 in the first volume.
  const Case cases[] = {
      {"a chapter within its unit", {{"a3", {"A", 2}}, {"a2", {"A", 3}}},
       {"卷_1_上卷/", "卷_1_上卷/单元_1_甲/", "卷_1_上卷/单元_1_甲/章_1_一.md", "卷_1_上卷/单元_1_甲/章_2_三.md",
        "卷_1_上卷/单元_1_甲/章_3_二.md", "卷_1_上卷/单元_2_乙/", "卷_1_上卷/单元_2_乙/章_1_四.md",
        "卷_1_上卷/单元_2_乙/章_2_五.md", "卷_1_上卷/单元_3_丙/", "卷_1_上卷/单元_3_丙/章_1_六.md", "卷_2_下卷/",
        "卷_2_下卷/单元_1_丁/", "卷_2_下卷/单元_1_丁/章_1_七.md", "卷_2_下卷/单元_1_丁/章_2_八.md",
        "卷_2_下卷/单元_1_丁/章_3_九.md"}},
      {"a chapter into a unit of the other volume", {{"a2", {"D", 2}}, {"d2", {"D", 3}}, {"d3", {"D", 4}}},
       {"卷_1_上卷/", "卷_1_上卷/单元_1_甲/", "卷_1_上卷/单元_1_甲/章_1_一.md", "卷_1_上卷/单元_1_甲/章_3_三.md",
        "卷_1_上卷/单元_2_乙/", "卷_1_上卷/单元_2_乙/章_1_四.md", "卷_1_上卷/单元_2_乙/章_2_五.md",
        "卷_1_上卷/单元_3_丙/", "卷_1_上卷/单元_3_丙/章_1_六.md", "卷_2_下卷/", "卷_2_下卷/单元_1_丁/",
        "卷_2_下卷/单元_1_丁/章_1_七.md", "卷_2_下卷/单元_1_丁/章_2_二.md", "卷_2_下卷/单元_1_丁/章_3_八.md",
        "卷_2_下卷/单元_1_丁/章_4_九.md"}},
      {"a unit to the front of its volume", {{"C", {"V1", 1}}, {"A", {"V1", 2}}, {"B", {"V1", 3}}},
       {"卷_1_上卷/", "卷_1_上卷/单元_1_丙/", "卷_1_上卷/单元_1_丙/章_1_六.md", "卷_1_上卷/单元_2_甲/",
        "卷_1_上卷/单元_2_甲/章_1_一.md", "卷_1_上卷/单元_2_甲/章_2_二.md", "卷_1_上卷/单元_2_甲/章_3_三.md",
        "卷_1_上卷/单元_3_乙/", "卷_1_上卷/单元_3_乙/章_1_四.md", "卷_1_上卷/单元_3_乙/章_2_五.md", "卷_2_下卷/",
        "卷_2_下卷/单元_1_丁/", "卷_2_下卷/单元_1_丁/章_1_七.md", "卷_2_下卷/单元_1_丁/章_2_八.md",
        "卷_2_下卷/单元_1_丁/章_3_九.md"}},
      {"a unit into the other volume: the volume it left loses its last unit", {{"A", {"V2", 2}}, {"E", {"V2", 3}}},
       {"卷_1_上卷/", "卷_1_上卷/单元_2_乙/", "卷_1_上卷/单元_2_乙/章_1_四.md", "卷_1_上卷/单元_2_乙/章_2_五.md",
        "卷_1_上卷/单元_3_丙/", "卷_1_上卷/单元_3_丙/章_1_六.md", "卷_2_下卷/", "卷_2_下卷/单元_1_丁/",
        "卷_2_下卷/单元_1_丁/章_1_七.md", "卷_2_下卷/单元_1_丁/章_2_八.md", "卷_2_下卷/单元_1_丁/章_3_九.md",
        "卷_2_下卷/单元_2_甲/", "卷_2_下卷/单元_2_甲/章_1_一.md", "卷_2_下卷/单元_2_甲/章_2_二.md",
        "卷_2_下卷/单元_2_甲/章_3_三.md"}},
  };
  // Each case starts from a folder saved in the original order, so whatever the second save fails
  // to clear away appears as an extra entry in the tree.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    ASSERT_TRUE(cmd::save_project(t.str(), two_volume_book()).has_value());
    ASSERT_TRUE(cmd::save_project(t.str(), two_volume_book(c.changes)).has_value());
    EXPECT_EQ(tree(t.path() / "manuscript"), c.tree);
  }
  // A volume renamed away takes its whole emptied tree with it.
  TempDir t;
  ASSERT_TRUE(cmd::save_project(t.str(), two_volume_book()).has_value());
  // The volume stays at the root, given as an empty parent, and goes from number 2 to 3. All three
  // of its chapters change their path although no other item is touched.
  ASSERT_TRUE(cmd::save_project(t.str(), two_volume_book({{"V2", {"", 3}}})).has_value());
  EXPECT_EQ(entries(t.path() / "manuscript"), (std::vector<std::string>{"卷_1_上卷", "卷_3_下卷"}));
}
