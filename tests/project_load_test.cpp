/*
 * Checks what load_project makes of folders that save_project has filled. A typical test saves a
 * state, changes database rows with raw SQL or damages the chapter files, loads, and then compares
 * the JSON, the log lines and the files left on disk. The tests rely on one division of work: rows
 * give structure and metadata, the chapter file gives the text, and the latest snapshot steps in
 * when that file is missing, empty or unreadable. Damage has to follow the save, which writes both
 * rows and files; where logs matter after a save, capture starts only then.
 */
#include <gtest/gtest.h>

#include <functional>

#include "commands/bodies.hpp"
#include "fs/project_files.hpp"
#include "support/store_fixtures.hpp"

using app::Json;
using test_support::LogCapture;
using test_support::RawDb;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
using Rows = std::vector<std::string>;
namespace cmd = app::commands;
namespace stdfs = std::filesystem;

namespace {

const char* const kLog = "app_lib::commands::project";

// After a failed load this records the error and returns a null value, so the error result is not
// dereferenced. ASSERT cannot be used here, as it needs a function that returns void.
Json load(const TempDir& t) {
  auto r = cmd::load_project(t.str());
  EXPECT_TRUE(r.has_value()) << r.error();
  return r ? *app::parse_json(*r) : Json();
}

// ASSERT leaves only this helper, not the calling test, so after a failed save the test goes on
// and may report further failures.
void save(const TempDir& t, const std::string& state) {
  auto r = cmd::save_project(t.str(), state);
  ASSERT_TRUE(r.has_value()) << r.error();
}

// One chapter "c" under the volume "v" with document "d".
std::string one_chapter_state(const std::string& content, const std::string& snapshots = "[]") {
  // Both arguments are pasted into the JSON text as they are: content must not contain quotes,
  // backslashes or line breaks, and snapshots must be the text of an array.
  return R"({"id":"p","binder":[{"id":"v","type":"volume","title":"卷","sortOrder":1},
    {"id":"c","parentId":"v","type":"chapter","title":"章","sortOrder":1}],
    "documents":[{"id":"d","binderItemId":"c","content":")" + content + R"(","updatedAt":"E"}],
    "snapshots":)" + snapshots + "}";
}

// Repeats the naming rule for the state above: prefix, sortOrder, title. When the titles or
// numbers there change, this path has to change with them.
stdfs::path chapter_path(const TempDir& t) { return t.path() / "manuscript" / "卷_1_卷" / "章_1_章.md"; }

}  // namespace

TEST(LoadProject, RoundTripsASavedState) {
  TempDir t;
  // Many members are left out on purpose, and "extra" is unknown, so that the comparison below
  // also shows what gets a default and what is dropped.
  save(t, R"({"id":"p","title":"书","author":"我","targetWordCount":5,"selectedItemId":"c","updatedAt":"T",
    "globalOutline":"大纲","binder":[{"id":"c","type":"chapter","title":"一","sortOrder":1,"includeInCompile":false,"extra":1}],
    "documents":[{"id":"d","binderItemId":"c","content":"正文","updatedAt":"E"}],
    "snapshots":[{"id":"s","documentId":"d","title":"t","content":"旧","createdAt":"S"}],
    "storyEntities":[{"id":"e","name":"甲","aliases":["乙"],"fields":{"k":"v"},"updatedAt":"U"},{"id":"f","updatedAt":"U"}]})");
  LogCapture logs;
  auto text = cmd::load_project(t.str());
  ASSERT_TRUE(text.has_value());
  std::string hash = app::fs::compute_content_hash("正文");
  // The binder item has no times of its own and takes the project's "T"; the entities take
  // createdAt from their own updatedAt "U". Entity "f" has neither aliases nor fields and gets
  // null for both, not an empty list or object. "extra" is gone. The members are in alphabetical
  // order, so the text can be compared as a whole.
  EXPECT_EQ(*text,
            R"({"author":"我","binder":[{"createdAt":"T","id":"c","includeInCompile":false,"metadataJson":"{}",)"
            R"("parentId":null,"projectId":"p","sortOrder":1,"status":"todo","synopsis":"","targetWordCount":0,)"
            R"("title":"一","type":"chapter","updatedAt":"T"}],"documents":[{"binderItemId":"c","content":"正文",)"
            R"("contentHash":")" + hash + R"(","format":"markdown","id":"d","storagePath":"manuscript\\章_1_一.md",)"
            R"("updatedAt":"E"}],"globalOutline":"大纲","id":"p","selectedItemId":"c","snapshots":[{"content":"旧","createdAt":"S",)"
            R"("documentId":"d","id":"s","note":"","title":"t"}],"storyEntities":[{"aliases":["乙"],"createdAt":"U",)"
            R"("description":"","fields":{"k":"v"},"id":"e","name":"甲","projectId":"p","type":"character",)"
            R"("updatedAt":"U"},{"aliases":null,"createdAt":"U","description":"","fields":null,"id":"f","name":"",)"
            R"("projectId":"p","type":"character","updatedAt":"U"}],"targetWordCount":5,"title":"书","updatedAt":"T"})");
  EXPECT_EQ(logs.lines(kLog), (Rows{"info|尝试加载项目，物理目录: " + t.str(), "info|项目加载完成！共计加载大纲节点: 1 个"}));
  EXPECT_EQ(cmd::load_project(t.str()).value(), *text);  // loading again gives the same text
}


// The members only the page reads live in the folder too: they come back
// from the folder whatever their JSON kind, a save without them keeps the
// stored ones, and a stored text that is not JSON is left out.
TEST(LoadProject, PageMembersComeBackFromTheFolder) {
  // One folder serves all the cases, which run in order and build on each other: the third
  // replaces the outline stored by the first, and the last still finds dailyWordCounts from the
  // first save.
  TempDir t;
  save(t, R"({"id":"p","binder":[],"documents":[],"globalOutline":"大纲","worldRules":"","mainPlotline":null,
    "timelineThreads":[{"id":"main","name":"主线","color":"#b13f4f"}],"dailyWordCounts":{"2026-12-17":1200}})");
  const std::string all = R"("dailyWordCounts":{"2026-12-17":1200})";
  auto has = [&](const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; };
  struct Case {
    const char* name;
    std::function<void()> step;
    // Parts of the loaded text as it is written out, without spaces and with sorted members, so
    // "color" stands before "id" although the saved text has it the other way round.
    std::vector<std::string> present, absent;
  };
  const Case cases[] = {
      {"saved members", [] {},
       {all, R"("globalOutline":"大纲")", R"("mainPlotline":null)", R"("timelineThreads":[{"color":"#b13f4f","id":"main","name":"主线"}])",
        R"("worldRules":"")"},
       {}},
      {"a save without them keeps them", [&] { save(t, R"({"id":"p","binder":[],"documents":[]})"); },
       {all, R"("globalOutline":"大纲")"}, {}},
      {"a changed member replaces the stored one", [&] { save(t, R"({"id":"p","globalOutline":"新大纲"})"); },
       {R"("globalOutline":"新大纲")"}, {R"("globalOutline":"大纲")"}},
      {"a stored text that is not JSON is left out",
       [&] { RawDb(t.path() / "project.sqlite").exec("UPDATE project_metadata SET value = '{' WHERE key = 'worldRules'"); },
       {all}, {"worldRules"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.step();
    auto text = cmd::load_project(t.str());
    ASSERT_TRUE(text.has_value()) << text.error();
    // The result must still be JSON as a whole. A stored text such as "{" pasted in unchecked
    // would spoil every other member as well.
    ASSERT_TRUE(app::parse_json(*text).has_value()) << *text;
    for (const auto& part : c.present) EXPECT_TRUE(has(*text, part)) << part << " in " << *text;
    for (const auto& part : c.absent) EXPECT_FALSE(has(*text, part)) << part << " in " << *text;
  }
}

TEST(LoadProject, RefusesAFolderWithoutADatabase) {
  TempDir t;
  LogCapture logs;
  auto r = cmd::load_project(t.str());
  EXPECT_EQ(r.error(), "当前文件夹不包含有效的 project.sqlite 数据库，请选择正确的项目目录。");
  // SQLite normally creates a missing database file when it is opened, so the check has to come
  // before the opening; otherwise a mere look at a wrong folder would leave a project.sqlite in
  // it.
  EXPECT_FALSE(stdfs::exists(t.path() / "project.sqlite"));
  EXPECT_TRUE(logs.contains(kLog, "warning", "目录不存在有效的 SQLite 数据库: " + (t.path() / "project.sqlite").string()));
}

// Values come from the row in projects first, then from the key and value pairs in
// project_metadata, and last from defaults such as 100000. One unreadable column is enough to give
// up the row: with author NULL, the target is 500 from the pair, not 7 from the row.
TEST(LoadProject, ProjectValuesFallBackToThePairs) {
  struct Case {
    const char* name;
    const char* sql;  // applied after a save of a plain state
    const char* id;
    std::int64_t target;
    Json selected;
  };
  // The pair's number must be readable to its end: "12abc" is not taken as 12, and
  // 9223372036854775808, one more than 64 bits with a sign can hold, also gives the default. x'35'
  // is a blob, so it does not count as text although its byte is the digit 5. The selected item
  // comes from its pair even when the row is used.
  const Case cases[] = {
      {"row used", "", "p", 7, "c"},
      {"NULL author, digits with junk", "UPDATE projects SET author = NULL; UPDATE project_metadata SET value='12abc' WHERE key='targetWordCount';", "p", 100000, "c"},
      {"plus sign", "UPDATE projects SET author = NULL; UPDATE project_metadata SET value='+500' WHERE key='targetWordCount';", "p", 500, "c"},
      {"minus sign", "UPDATE projects SET author = NULL; UPDATE project_metadata SET value='-3' WHERE key='targetWordCount';", "p", -3, "c"},
      {"out of range", "DELETE FROM projects; UPDATE project_metadata SET value='9223372036854775808' WHERE key='targetWordCount';", "p", 100000, "c"},
      {"pair missing", "DELETE FROM projects; DELETE FROM project_metadata WHERE key='targetWordCount';", "p", 100000, "c"},
      {"text in the integer column", "UPDATE projects SET target_word_count = 'x'; UPDATE project_metadata SET value='9' WHERE key='targetWordCount';", "p", 9, "c"},
      {"nothing at all", "DELETE FROM projects; DELETE FROM project_metadata;", "", 100000, nullptr},
      {"empty selected item", "UPDATE project_metadata SET value='' WHERE key='selectedItemId';", "p", 7, nullptr},
      {"selected item not text", "UPDATE project_metadata SET value=x'35' WHERE key='selectedItemId';", "p", 7, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    save(t, R"({"id":"p","title":"书","author":"我","targetWordCount":7,"selectedItemId":"c","updatedAt":"T"})");
    { RawDb(t.path() / "project.sqlite").exec(c.sql); }
    Json s = load(t);
    EXPECT_EQ(s["id"], c.id);
    EXPECT_EQ(s["targetWordCount"], c.target);
    EXPECT_EQ(s["selectedItemId"], c.selected);
    // Ten members come back however much was deleted. Page members such as globalOutline would
    // come on top, but this state never saved any.
    EXPECT_EQ(s.size(), 10u);
  }
}

// A row with an unreadable value in a column it needs is left out by itself and the load goes on,
// while columns with a default are filled in.
TEST(LoadProject, LeavesOutRowsItCannotRead) {
  TempDir t;
  save(t, R"({"id":"p","binder":[{"id":"a"},{"id":"b"},{"id":"c"},{"id":"d"},{"id":"e"}],
    "storyEntities":[{"id":"x","updatedAt":"U"},{"id":"y","updatedAt":"U"}],
    "snapshots":[{"id":"s1"},{"id":"s2"}],
    "documents":[{"id":"d1","binderItemId":"none","updatedAt":"E"},{"id":"d2","binderItemId":"none"}]})");
  {
    RawDb raw(t.path() / "project.sqlite");
    // Left out are "a" (synopsis NULL), "d" (text as sort order), "e" (a blob as time), entity "y"
    // and snapshot "s2". Item "c" stays, although three of its columns are NULL, because those
    // have defaults. Both documents stay as well.
    raw.exec(R"(UPDATE binder_items SET synopsis = NULL WHERE id = 'a';
      UPDATE binder_items SET include_in_compile = 2 WHERE id = 'b';
      UPDATE binder_items SET include_in_compile = NULL, metadata_json = NULL, created_at = NULL WHERE id = 'c';
      UPDATE binder_items SET sort_order = 'x' WHERE id = 'd';
      UPDATE binder_items SET created_at = x'35' WHERE id = 'e';
      UPDATE story_entities SET aliases_json = 'not json', fields_json = '[1' WHERE id = 'x';
      UPDATE story_entities SET description = NULL WHERE id = 'y';
      UPDATE snapshots SET note = NULL WHERE id = 's1';
      UPDATE snapshots SET created_at = NULL WHERE id = 's2';
      UPDATE documents SET last_edited_at = 'L', updated_at = 'U' WHERE id = 'd1';
      UPDATE documents SET last_edited_at = NULL, updated_at = 'U2', content_hash = NULL WHERE id = 'd2';)");
  }
  Json s = load(t);
  ASSERT_EQ(s["binder"].size(), 2u);
  EXPECT_EQ(s["binder"][0]["id"], "b");
  // A stored 2 reads as false, whereas the NULL in "c" below reads as true, the default for a
  // missing flag.
  EXPECT_EQ(s["binder"][0]["includeInCompile"], false);
  EXPECT_EQ(s["binder"][1]["id"], "c");
  EXPECT_EQ(s["binder"][1]["includeInCompile"], true);
  EXPECT_EQ(s["binder"][1]["metadataJson"], "{}");
  EXPECT_EQ(s["binder"][1]["createdAt"], "");
  ASSERT_EQ(s["storyEntities"].size(), 1u);
  // Stored text that is not JSON gives an empty list or object. That differs from members that
  // were never given, which come back as null in the round trip above.
  EXPECT_EQ(s["storyEntities"][0]["aliases"], Json::array());
  EXPECT_EQ(s["storyEntities"][0]["fields"], Json::object());
  ASSERT_EQ(s["snapshots"].size(), 1u);
  EXPECT_EQ(s["snapshots"][0]["note"], "");
  ASSERT_EQ(s["documents"].size(), 2u);
  // last_edited_at goes before updated_at, which is used only when the former is NULL, as in the
  // second document.
  EXPECT_EQ(s["documents"][0]["updatedAt"], "L");
  EXPECT_EQ(s["documents"][1]["updatedAt"], "U2");
  EXPECT_EQ(s["documents"][1]["contentHash"], "");
}

// A crafted folder whose stored JSON nests far deeper than any project does
// refuses to load with its reason, rather than bringing the program down
// (and again at every start, when the page reopens the project).
TEST(LoadProject, AStoredValueNestedTooDeepRefusesTheLoad) {
  // The brackets match, so this is valid JSON and only its depth is at issue. Broken JSON is
  // tolerated in these places; too much depth refuses the whole load.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    const char* name;
    std::string sql;
    std::string error_part;
  };
  const Case cases[] = {
      {"entity fields", "UPDATE story_entities SET fields_json = '" + deep + "'", "故事设定“甲”的字段"},
      {"entity aliases", "UPDATE story_entities SET aliases_json = '" + deep + "'", "故事设定“甲”的别名"},
      {"page member", "UPDATE project_metadata SET value = '" + deep + "' WHERE key = 'worldRules'",
       "项目的“worldRules”"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    save(t, R"({"id":"p","worldRules":["规则"],"storyEntities":[{"id":"e","name":"甲","fields":{"k":"v"},"updatedAt":"U"}]})");
    RawDb(t.path() / "project.sqlite").exec(c.sql);
    auto loaded = cmd::load_project(t.str());
    ASSERT_FALSE(loaded.has_value());
    EXPECT_TRUE(loaded.error().starts_with("无法加载项目：" + c.error_part)) << loaded.error();
    // Only the words of the reason are matched, not the limit itself, so the limit can change
    // without touching this test.
    EXPECT_NE(loaded.error().find("嵌套层数超过"), std::string::npos) << loaded.error();
  }
}

// A link anywhere inside the project folder on the way to a chapter (the
// chapter file, its volume folder, the manuscript folder) or in place of the
// database refuses the load: nothing outside the folder is read into the
// book, and nothing is written there (no recovery from a snapshot either).
TEST(LoadProject, RefusesLinksInsideTheProjectFolder) {
  // Each case moves one entry out of the project and puts a link to it in its place, so the path
  // still leads to readable content and the link alone is the ground for refusal.
  struct Case {
    const char* name;
    std::string linked;  // below the project folder
    std::string error_part;
  };
  const Case cases[] = {
      {"chapter file", "manuscript/卷_1_卷/章_1_章.md", "“manuscript/卷_1_卷/章_1_章.md”是符号链接"},
      {"volume folder", "manuscript/卷_1_卷", "“manuscript/卷_1_卷”是符号链接"},
      {"manuscript folder", "manuscript", "“manuscript”是符号链接"},
      {"database", "project.sqlite", "“project.sqlite”是符号链接"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    TempDir outside;
    // The snapshot is there on purpose: a load that treated the link as a damaged file would have
    // a text to restore, and would write it through the link.
    save(t, one_chapter_state("书中正文", R"([{"id":"s","documentId":"d","content":"快照","createdAt":"S"}])"));
    // The linked entry's own copy goes outside, with a secret in place of the chapter.
    const stdfs::path inside = t.path() / c.linked;
    const stdfs::path away = outside.path() / "away";
    // rename works only within one file system, so both temporary folders must lie on the same
    // one.
    stdfs::rename(inside, away);
    if (stdfs::is_directory(away)) {
      for (const auto& e : stdfs::recursive_directory_iterator(away))
        if (e.is_regular_file()) write_file(e.path(), "机密");
      stdfs::create_directory_symlink(away, inside);
    } else {
      // The database is moved without a change: it stays a valid one, and a load that followed the
      // link would succeed.
      if (c.linked.ends_with(".md")) write_file(away, "机密");
      stdfs::create_symlink(away, inside);
    }
    // Taken after the secret is in place, so the comparison below sees any write that reached the
    // outside folder.
    const auto before = test_support::read_tree(outside.path());
    auto loaded = cmd::load_project(t.str());
    ASSERT_FALSE(loaded.has_value());
    EXPECT_NE(loaded.error().find(c.error_part), std::string::npos) << loaded.error();
    EXPECT_EQ(test_support::read_tree(outside.path()), before);
    // The link must also survive, and not be replaced by a restored file.
    EXPECT_TRUE(stdfs::is_symlink(inside));
  }
}

TEST(LoadProject, ReadsEachDocumentFromItsFile) {
  const std::string snapshots =
      R"([{"id":"s1","documentId":"d","content":"早","createdAt":"2024-01-01"},{"id":"s2","documentId":"d","content":"晚","createdAt":"2024-02-01"}])";
  // Names the hash of the file first and the one in the database second. The file is kept, as it
  // may hold work done in another editor.
  const std::string mismatch =
      "【哈希校验不匹配】文档 (ID: d) 磁盘文件实际哈希 (" + app::fs::compute_content_hash("外部改动") +
      ") 与数据库记录 (" + app::fs::compute_content_hash("原文") + ") 不一致。保留物理文件以防止丢失外部编辑器修改。";
  struct Case {
    const char* name;
    std::string snapshots;
    std::function<void(const stdfs::path& file)> damage;
    std::string content;       // loaded content
    std::string hash_of;       // text whose hash contentHash holds
    std::string file_after;    // the file's bytes after the load ("<none>": absent)
    Rows warnings;
  };
  const std::string empty_reason = "物理手稿文件内容为空（可能因意外断电/中途关闭导致写入截断）";
  // An edited file gives its own text, but contentHash stays that of 原文 from the row. A restored
  // file gives text and hash from the snapshot; s2 wins over s1 by its later createdAt. An empty
  // or missing file without a snapshot loads as empty text with no warning. A folder in the file's
  // place starts a recovery that changes nothing: the content stays empty.
  const Case cases[] = {
      {"matching file", "[]", [](auto&) {}, "原文", "原文", "原文", {}},
      {"edited by another program", "[]", [](auto& f) { write_file(f, "外部改动"); }, "外部改动", "原文", "外部改动",
       {mismatch}},
      {"missing file, latest snapshot wins", snapshots, [](auto& f) { stdfs::remove_all(f.parent_path()); }, "晚",
       "晚", "晚",
       {"【崩溃自动恢复】检测到异常：物理手稿文件不存在 (文档ID: d)。正在自动从数据库快照中还原内容..."}},
      {"empty file, no snapshot", "[]", [](auto& f) { write_file(f, ""); }, "", "原文", "", {}},
      {"empty file with a snapshot", snapshots, [](auto& f) { write_file(f, ""); }, "晚", "晚", "晚",
       {"【崩溃自动恢复】检测到异常：" + empty_reason + " (文档ID: d)。正在自动从数据库快照中还原内容..."}},
      {"missing file, no snapshot", "[]", [](auto& f) { stdfs::remove(f); }, "", "原文", "<none>", {}},
      {"a folder in place of the file", snapshots,
       [](auto& f) { stdfs::remove(f); stdfs::create_directories(f / "x"); }, "", "原文", "<none>",
       {"【崩溃自动恢复】检测到异常：读取物理手稿文件失败 (文档ID: d)。正在自动从数据库快照中还原内容..."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    save(t, one_chapter_state("原文", c.snapshots));
    // Kept to show that loading leaves the document rows alone, even when it restores a file on
    // disk.
    const Rows rows_before = RawDb(t.path() / "project.sqlite").rows("SELECT * FROM documents");
    c.damage(chapter_path(t));
    LogCapture logs;
    Json s = load(t);
    EXPECT_EQ(s["documents"][0]["content"], c.content);
    EXPECT_EQ(s["documents"][0]["contentHash"], app::fs::compute_content_hash(c.hash_of));
    // A folder under this name is not a regular file, so it counts as absent here like a missing
    // one.
    EXPECT_EQ(stdfs::is_regular_file(chapter_path(t)) ? read_file(chapter_path(t)) : "<none>", c.file_after);
    Rows warnings;
    for (auto& r : logs.records())
      if (r.level == "warning") warnings.push_back(r.text);
    EXPECT_EQ(warnings, c.warnings);
    // After a recovery the returned hash is that of the snapshot while the row still holds the
    // hash of 原文; a later test follows what comes of that.
    EXPECT_EQ(RawDb(t.path() / "project.sqlite").rows("SELECT * FROM documents"), rows_before);
  }
}

// These bytes are not valid UTF-8, so the file counts as unreadable and the snapshot takes its
// place. They may still be somebody's text, so they are kept beside the chapter before it is
// overwritten.
TEST(LoadProject, RecoveryKeepsTheBytesOfAnUnreadableFile) {
  TempDir t;
  save(t, one_chapter_state("原文", R"([{"id":"s","documentId":"d","content":"快照","createdAt":"1"}])"));
  const std::string gbk = "\xb5\xda\xd2\xbb\xd5\xc2";  // text in another encoding
  write_file(chapter_path(t), gbk);
  LogCapture logs;
  Json s = load(t);
  EXPECT_EQ(s["documents"][0]["content"], "快照");
  EXPECT_EQ(read_file(chapter_path(t)), "快照");
  auto kept = chapter_path(t);
  // += appends to the name without a separator, which gives "章_1_章.md.unreadable" in the same
  // folder.
  kept += ".unreadable";
  EXPECT_EQ(read_file(kept), gbk);
  EXPECT_TRUE(logs.contains(kLog, "info", "【崩溃自动恢复】成功从数据库最新快照中修复物理文件: " + chapter_path(t).string()));

  // A second damage keeps the first copy and adds another.
  write_file(chapter_path(t), "\xff");
  load(t);
  // The name with .unreadable is taken by the first copy, so the second one gets "-2". Both must
  // still hold their own bytes.
  auto second = chapter_path(t);
  second += ".unreadable-2";
  EXPECT_EQ(read_file(kept), gbk);
  EXPECT_EQ(read_file(second), "\xff");
}

// The first load writes the snapshot to disk and reports its hash, but leaves the row as it was.
// The second finds a readable file, compares it with the old hash of 原文 and warns. Its text is
// used all the same.
TEST(LoadProject, ARestoredFileShowsAsAMismatchUntilTheNextSave) {
  TempDir t;
  save(t, one_chapter_state("原文", R"([{"id":"s","documentId":"d","content":"快照","createdAt":"1"}])"));
  stdfs::remove(chapter_path(t));
  Json first = load(t);
  EXPECT_EQ(first["documents"][0]["contentHash"], app::fs::compute_content_hash("快照"));
  LogCapture logs;
  Json second = load(t);
  EXPECT_EQ(second["documents"][0]["content"], "快照");
  EXPECT_EQ(second["documents"][0]["contentHash"], app::fs::compute_content_hash("原文"));
  EXPECT_TRUE(logs.contains(kLog, "warning", "【哈希校验不匹配】文档 (ID: d)"));
}

TEST(LoadProject, ChoosesBetweenTheItemPathAndTheStoredPath) {
  struct Case {
    const char* name;
    const char* binder;
    const char* stored;           // storage_path set in the row
    std::vector<std::pair<std::string, std::string>> files;  // written before the load
    std::string content;
    std::string restored_at;      // file that holds the snapshot afterwards ("" for none)
    std::string warning;          // part of an expected warning ("" for none)
  };
  const char* chapter = R"([{"id":"c","type":"chapter","title":"章","sortOrder":1}])";
  // "c" hangs below "a", whose parents run in a circle, so no path can be derived from the item
  // and only the stored path is left.
  const char* cycle = R"([{"id":"a","type":"volume","title":"A","parentId":"b"},{"id":"b","type":"volume","title":"B","parentId":"a"},
                          {"id":"c","type":"chapter","title":"章","parentId":"a"}])";
  // The path derived from the item is tried first, the stored one after it, and a restore goes to
  // the item path when there is one. Without the item nothing is read or restored, although both a
  // file and a snapshot exist. A stored path that is refused is logged even when the item path
  // serves.
  const Case cases[] = {
      {"item path holds the file", chapter, "old/x.md", {{"manuscript/章_1_章.md", "新"}, {"old/x.md", "旧"}}, "新", "", ""},
      {"only the stored path holds a file", chapter, "old/x.md", {{"old/x.md", "旧"}}, "旧", "", ""},
      {"neither: restored at the item path", chapter, "old/x.md", {}, "快照", "manuscript/章_1_章.md", ""},
      {"item missing: nothing is read", "[]", "old/x.md", {{"old/x.md", "旧"}}, "", "", ""},
      {"cycle: the stored path is used", cycle, "old/x.md", {{"old/x.md", "旧"}}, "旧", "", ""},
      {"cycle: restored at the stored path", cycle, "old/x.md", {}, "快照", "old/x.md", ""},
      {"cycle and an unsafe stored path", cycle, "../x.md", {}, "", "",
       "文档缺少可恢复的安全存储路径，跳过正文读取，文档ID: d"},
      {"unsafe stored path is reported", chapter, "C:\\x.md", {{"manuscript/章_1_章.md", "新"}}, "新", "",
       "忽略不安全的文档存储路径，文档ID: d, storage_path: C:\\x.md"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    // The state has no documents: a save would write the chapter file and set the storage path by
    // itself, and the case needs to choose both.
    save(t, std::string(R"({"binder":)") + c.binder + R"(,"snapshots":[{"id":"s","documentId":"d","content":"快照","createdAt":"1"}]})");
    {
      RawDb raw(t.path() / "project.sqlite");
      // The values go in by position, so this line depends on the column order of the documents
      // table. The stored path is pasted between single quotes and must not contain one.
      raw.exec(std::string("INSERT INTO documents VALUES ('d', 'c', '") + c.stored + "', 'markdown', '', 'E', 'E')");
    }
    for (auto& [rel, text] : c.files) write_file(t.path() / rel, text);
    LogCapture logs;
    Json s = load(t);
    ASSERT_EQ(s["documents"].size(), 1u);
    EXPECT_EQ(s["documents"][0]["content"], c.content);
    if (!c.restored_at.empty()) {
      EXPECT_EQ(read_file(t.path() / c.restored_at), "快照");
    }
    if (!c.warning.empty()) {
      EXPECT_TRUE(logs.contains(kLog, "warning", c.warning));
    }
    for (auto& [rel, text] : c.files) EXPECT_EQ(read_file(t.path() / rel), text);  // never changed
  }
}
