// Saving only what changed: the folder ends up with exactly the rows and
// files a save of the whole resulting state gives, and a change set that
// does not start from the folder's known state writes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/dispatcher.hpp"
#include "commands/bodies.hpp"
#include "commands/project_changes.hpp"
#include "support/store_fixtures.hpp"

using app::Json;
using test_support::RawDb;
using test_support::read_file;
using test_support::TempDir;
namespace cmd = app::commands;
namespace stdfs = std::filesystem;

namespace {

// Two volumes of two chapters, a note, snapshots and an entity.
Json base_state() {
  // List entries in the change sets refer to positions here: binder 0 to 5 is v1, c1, c2, v2, c3,
  // n1, and documents 0 to 3 is d1, d2, d3, dn. Reordering these rows changes what the cases mean.
  // The tests also rely on the id "p" and the time "T1", which together name the base.
  return *app::parse_json(R"({
    "id": "p", "title": "书", "author": "我", "targetWordCount": 1000, "selectedItemId": "c1",
    "updatedAt": "T1", "globalOutline": "大纲",
    "binder": [
      {"id": "v1", "parentId": null, "type": "volume", "title": "第一卷", "sortOrder": 1, "createdAt": "C", "updatedAt": "U"},
      {"id": "c1", "parentId": "v1", "type": "chapter", "title": "起", "sortOrder": 1, "createdAt": "C", "updatedAt": "U"},
      {"id": "c2", "parentId": "v1", "type": "chapter", "title": "承", "sortOrder": 2, "createdAt": "C", "updatedAt": "U"},
      {"id": "v2", "parentId": null, "type": "volume", "title": "第二卷", "sortOrder": 2, "createdAt": "C", "updatedAt": "U"},
      {"id": "c3", "parentId": "v2", "type": "chapter", "title": "转", "sortOrder": 1, "createdAt": "C", "updatedAt": "U"},
      {"id": "n1", "parentId": null, "type": "note", "title": "灵感", "sortOrder": 3, "synopsis": "摘要"}
    ],
    "documents": [
      {"id": "d1", "binderItemId": "c1", "content": "一章正文", "updatedAt": "E"},
      {"id": "d2", "binderItemId": "c2", "content": "二章正文", "updatedAt": "E"},
      {"id": "d3", "binderItemId": "c3", "content": "三章正文", "updatedAt": "E"},
      {"id": "dn", "binderItemId": "n1", "content": "笔记", "updatedAt": "E"}
    ],
    "snapshots": [
      {"id": "s1", "documentId": "d1", "title": "快照一", "content": "旧一", "createdAt": "S1"},
      {"id": "s2", "documentId": "d2", "title": "快照二", "content": "旧二", "createdAt": "S2"}
    ],
    "storyEntities": [{"id": "e1", "type": "character", "name": "甲", "aliases": ["阿甲"], "description": "x", "updatedAt": "EU"}]
  })");
}

// Every row a save writes (rowids too) and every file of the folder but the
// database itself, by path.
std::map<std::string, std::string> folder_contents(const stdfs::path& dir) {
  std::map<std::string, std::string> out;
  RawDb raw(dir / "project.sqlite");
  for (const char* table : {"projects", "project_metadata", "binder_items", "documents", "snapshots",
                            "story_entities", "search_index"}) {
    std::string rows;
    // Selecting the rowid as well makes rows with equal columns but different rowids count as a
    // difference.
    for (auto& r : raw.rows(std::string("SELECT rowid, * FROM ") + table + " ORDER BY rowid")) rows += r + "\n";
    out[std::string("table ") + table] = rows;
  }
  for (auto& entry : stdfs::recursive_directory_iterator(dir)) {
    const auto relative = stdfs::relative(entry.path(), dir).string();
    // Skips the database and any file whose name begins the same way, such as SQLite's -wal and
    // -shm files. Their bytes may differ while the rows are equal, and the rows are compared
    // above.
    if (relative.starts_with("project.sqlite")) continue;
    // Folders are recorded too, so an empty one left behind after a move shows up as a difference.
    out["file " + relative] = entry.is_regular_file() ? read_file(entry.path()) : "<folder>";
  }
  return out;
}

// Builds a change set. The base names the state it starts from by id and updatedAt; set and unset
// carry top-level members to write and to remove. In lists, a number keeps the row at that
// position of the base's list and an object is a new or changed row. A base row whose position is
// not listed is dropped.
Json changes_from(const Json& base, Json set, Json lists, Json unset = Json::array()) {
  return {{"base", {{"id", base["id"]}, {"updatedAt", base["updatedAt"]}}},
          {"set", std::move(set)},
          {"unset", std::move(unset)},
          {"lists", std::move(lists)}};
}

// One edit described twice, so that a mistake in applying changes cannot hide in the expected
// state. next takes the base by value and may change its copy freely.
struct Case {
  const char* name;
  // The change set sent, and the whole state it stands for, built apart.
  std::function<Json(const Json& base)> changes;
  std::function<Json(Json base)> next;
};

const Case kCases[] = {
    {"typing into one chapter",
     [](const Json& b) {
       // Position 1 is d2. The list {0, doc, 2, 3} keeps the other three documents by position and
       // sends the full row for this one alone.
       Json doc = b["documents"][1];
       doc["content"] = "二章正文，续写";
       doc["updatedAt"] = "E2";
       return changes_from(b, {{"updatedAt", "T2"}}, {{"documents", {0, doc, 2, 3}}});
     },
     [](Json s) {
       s["documents"][1]["content"] = "二章正文，续写";
       s["documents"][1]["updatedAt"] = "E2";
       s["updatedAt"] = "T2";
       return s;
     }},
    {"a volume renamed: its chapters' files move",
     [](const Json& b) {
       // Only the volume's row is sent and its chapters stay as positions, yet their files lie in
       // a folder named after the volume. The save has to move files of rows that the change set
       // does not carry.
       Json volume = b["binder"][0];
       volume["title"] = "新卷名";
       return changes_from(b, {{"updatedAt", "T2"}}, {{"binder", {volume, 1, 2, 3, 4, 5}}});
     },
     [](Json s) {
       s["binder"][0]["title"] = "新卷名";
       s["updatedAt"] = "T2";
       return s;
     }},
    {"a chapter added in the middle, one removed",
     [](const Json& b) {
       // The new item stands where position 2 was, and 2 is not listed, so c2 goes; d2 is replaced
       // by dx in the same way. Snapshot s2 still names d2, so both ways of saving must treat such
       // a snapshot alike.
       Json item = {{"id", "cx"}, {"parentId", "v1"}, {"type", "chapter"}, {"title", "插"}, {"sortOrder", 2}};
       Json doc = {{"id", "dx"}, {"binderItemId", "cx"}, {"content", "插入的一章"}, {"updatedAt", "E3"}};
       return changes_from(b, {{"updatedAt", "T2"}}, {{"binder", {0, 1, item, 3, 4, 5}}, {"documents", {0, doc, 2, 3}}});
     },
     [](Json s) {
       s["binder"][2] = {{"id", "cx"}, {"parentId", "v1"}, {"type", "chapter"}, {"title", "插"}, {"sortOrder", 2}};
       s["documents"][1] = {{"id", "dx"}, {"binderItemId", "cx"}, {"content", "插入的一章"}, {"updatedAt", "E3"}};
       s["updatedAt"] = "T2";
       return s;
     }},
    {"a snapshot put first, an entity changed, page members set and unset",
     [](const Json& b) {
       // Putting the new snapshot first moves the kept ones from positions 0 and 1 to 1 and 2, so
       // their order in the list changes although their contents do not.
       Json snap = {{"id", "s3"}, {"documentId", "d3"}, {"title", "快照三"}, {"content", "新快照"}, {"createdAt", "S3"}};
       Json entity = b["storyEntities"][0];
       entity["description"] = "y";
       return changes_from(b, {{"updatedAt", "T2"}, {"dirPath", "/novels/书"}, {"worldRules", "规则"}},
                           {{"snapshots", {snap, 0, 1}}, {"storyEntities", {entity}}}, {"globalOutline"});
     },
     [](Json s) {
       const Json snap = {{"id", "s3"}, {"documentId", "d3"}, {"title", "快照三"}, {"content", "新快照"}, {"createdAt", "S3"}};
       s["snapshots"].insert(s["snapshots"].begin(), snap);
       s["storyEntities"][0]["description"] = "y";
       s["updatedAt"] = "T2";
       s["dirPath"] = "/novels/书";
       s["worldRules"] = "规则";
       // Matches the name in unset: the member is gone from the state, not set to null or an empty
       // text.
       s.erase("globalOutline");
       return s;
     }},
};

}  // namespace

TEST(SaveProjectChanges, WritesTheSameRowsAndFilesAsAWholeSaveOfTheResult) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Two folders start from the same whole save; one then receives the changes and the other the
    // complete resulting state.
    TempDir by_changes, whole;
    const Json base = base_state();
    for (const TempDir* t : {&by_changes, &whole})
      ASSERT_TRUE(cmd::save_project(t->str(), app::dump_compact(base)).has_value());

    auto applied = cmd::save_project_changes(by_changes.str(), app::dump_compact(c.changes(base)));
    ASSERT_TRUE(applied.has_value()) << applied.error();
    // A value of true means that the changes were applied. False is a refusal without an error, so
    // has_value() is not enough.
    EXPECT_TRUE(*applied);
    ASSERT_TRUE(cmd::save_project(whole.str(), app::dump_compact(c.next(base))).has_value());
    EXPECT_EQ(folder_contents(by_changes.path()), folder_contents(whole.path()));
  }
}

TEST(SaveProjectChanges, AfterALoadStartFromTheLoadedState) {
  // The page's first save after opening a folder.
  TempDir by_changes, whole;
  for (const TempDir* t : {&by_changes, &whole})
    ASSERT_TRUE(cmd::save_project(t->str(), app::dump_compact(base_state())).has_value());
  // A load through the dispatcher, as the window does it.
  Json loaded;
  // The load answers with the state as a JSON text inside a JSON string, hence the second parse.
  // The failure callback does nothing, so after a failed load the variable stays null and the
  // is_object() check below stops the test. The answer must have arrived by the time
  // dispatch_command returns.
  app::Reply reply{[&](const Json& v) { loaded = *app::parse_json(v.get<std::string>()); }, [](const std::string&) {}};
  ASSERT_TRUE(app::dispatch_command("load_project", {{"dirPath", by_changes.str()}}, reply));
  ASSERT_TRUE(loaded.is_object());

  // Positions now refer to the lists as loaded, since that is the state the changes start from.
  Json doc = loaded["documents"][0];
  doc["content"] = "改过的一章";
  // The page keeps the loaded state with the folder's path, and sends no
  // path: the folder's project.json still gets it.
  auto applied = cmd::save_project_changes(
      by_changes.str(), app::dump_compact(changes_from(loaded, {{"updatedAt", "T2"}}, {{"documents", {doc, 1, 2, 3}}})));
  ASSERT_TRUE(applied.has_value()) << applied.error();
  EXPECT_TRUE(*applied);

  Json next = loaded;
  next["documents"][0]["content"] = "改过的一章";
  next["updatedAt"] = "T2";
  // The expected state names the first folder although it is saved into the second. Otherwise the
  // two project.json files would differ in their path.
  next["dirPath"] = by_changes.str();
  ASSERT_TRUE(cmd::save_project(whole.str(), app::dump_compact(next)).has_value());
  EXPECT_EQ(folder_contents(by_changes.path()), folder_contents(whole.path()));
}

TEST(SaveProjectChanges, WritesNothingUnlessTheyStartFromTheFolderState) {
  TempDir t;
  const Json base = base_state();
  Json doc = base["documents"][0];
  doc["content"] = "不该写入";
  // A well-formed set against the right base. Each refusal below therefore comes from the folder's
  // known state or from the one thing altered in a copy.
  const Json changes = changes_from(base, {{"updatedAt", "T2"}}, {{"documents", {doc, 1, 2, 3}}});

  // No state known for a folder this run never loaded or saved.
  auto unknown = cmd::save_project_changes(t.str(), app::dump_compact(changes));
  ASSERT_TRUE(unknown.has_value());
  // Not knowing the folder is a refusal, not an error, and the check below shows that it does not
  // create a database either.
  EXPECT_FALSE(*unknown);
  EXPECT_FALSE(stdfs::exists(t.path() / "project.sqlite"));

  ASSERT_TRUE(cmd::save_project(t.str(), app::dump_compact(base)).has_value());
  const auto saved = folder_contents(t.path());
  Json other_base = changes;
  // The folder holds "T1", so a set that starts from "T0" was made from another state.
  other_base["base"]["updatedAt"] = "T0";
  Json past_the_end = changes;
  // The base has four documents, positions 0 to 3, so 9 refers to nothing. The whole set is
  // refused, its valid entries included.
  past_the_end["lists"]["documents"] = {doc, 1, 2, 9};
  for (const Json& refused : {other_base, past_the_end}) {
    auto r = cmd::save_project_changes(t.str(), app::dump_compact(refused));
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(*r);
    EXPECT_EQ(folder_contents(t.path()), saved);
  }
  // A restore puts other files in place: nothing is known any more.
  cmd::forget_saved_state(t.str());
  // The base still matches what is on disk. The refusal comes from the forgotten state alone, so
  // the files are not read again to find it.
  auto forgotten = cmd::save_project_changes(t.str(), app::dump_compact(changes));
  ASSERT_TRUE(forgotten.has_value());
  EXPECT_FALSE(*forgotten);
  EXPECT_EQ(folder_contents(t.path()), saved);
}

// When each file of the folder was last written, by path.
std::map<std::string, stdfs::file_time_type> write_times(const stdfs::path& dir) {
  // Unlike folder_contents this includes the database file, so a write that leaves the same rows
  // still shows.
  std::map<std::string, stdfs::file_time_type> out;
  for (auto& entry : stdfs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) out[stdfs::relative(entry.path(), dir).string()] = entry.last_write_time();
  return out;
}

TEST(SaveProjectChanges, ChangingNothingWritesNothingAndKeepsTheBase) {
  // An unedited book's periodic save, right after opening it and after a
  // save; a base the folder does not hold is still refused.
  for (const bool loaded_first : {true, false}) {
    SCOPED_TRACE(loaded_first ? "after a load" : "after a save");
    TempDir t;
    Json base = base_state();
    ASSERT_TRUE(cmd::save_project(t.str(), app::dump_compact(base)).has_value());
    if (loaded_first) {
      // The base is replaced by the state as loaded, so the sets below start from what the load
      // gave and not from the text that was saved.
      app::Reply reply{[&](const Json& v) { base = *app::parse_json(v.get<std::string>()); }, [](const std::string&) {}};
      ASSERT_TRUE(app::dispatch_command("load_project", {{"dirPath", t.str()}}, reply));
    }
    const auto contents = folder_contents(t.path());
    const auto times = write_times(t.path());

    // Empty like the accepted set but with another base time, to show that the base is checked
    // even when there is nothing to write.
    Json stale = changes_from(base, Json::object(), Json::object());
    stale["base"]["updatedAt"] = "T0";
    // The second set has no set, unset or lists at all, so missing members must count as no
    // change. It also names its base by fixed values, which a load has to give back as they were
    // saved.
    for (const auto& [changes, expected] : {std::pair{changes_from(base, Json::object(), Json::object()), true},
                                           std::pair{Json{{"base", {{"id", "p"}, {"updatedAt", "T1"}}}}, true},
                                           std::pair{stale, false}}) {
      SCOPED_TRACE(app::dump_compact(changes));
      auto r = cmd::save_project_changes(t.str(), app::dump_compact(changes));
      ASSERT_TRUE(r.has_value()) << r.error();
      EXPECT_EQ(*r, expected);
      EXPECT_EQ(write_times(t.path()), times);
      EXPECT_EQ(folder_contents(t.path()), contents);
    }
    // The base is kept: the next edit applies to it.
    Json doc = base["documents"][0];
    // This edit comes after two empty sets and a refused one and still starts from "T1", so none
    // of them replaced or dropped the known state.
    doc["content"] = "随后的一句";
    auto edited = cmd::save_project_changes(
        t.str(), app::dump_compact(changes_from(base, {{"updatedAt", "T2"}}, {{"documents", {doc, 1, 2, 3}}})));
    ASSERT_TRUE(edited.has_value()) << edited.error();
    EXPECT_TRUE(*edited);
    EXPECT_EQ(read_file(t.path() / "manuscript" / "卷_1_第一卷" / "章_1_起.md"), "随后的一句");
  }
}

TEST(SaveProjectChanges, AFailedSaveKeepsItsBaseSoTheSameChangesCanBeSentAgain) {
  TempDir t;
  const Json base = base_state();
  ASSERT_TRUE(cmd::save_project(t.str(), app::dump_compact(base)).has_value());
  Json doc = base["documents"][1];
  doc["content"] = "重试后写入";
  // Kept as one text so that the retry sends exactly what failed.
  const std::string changes = app::dump_compact(changes_from(base, {{"updatedAt", "T2"}}, {{"documents", {0, doc, 2, 3}}}));

  // The chapter's file cannot be replaced while a folder stands in its place.
  const stdfs::path chapter = t.path() / "manuscript" / "卷_1_第一卷" / "章_2_承.md";
  stdfs::remove(chapter);
  // The inner folder keeps this one from being empty, so a plain remove cannot clear it and a file
  // cannot be renamed over it.
  stdfs::create_directories(chapter / "x");
  auto failed = cmd::save_project_changes(t.str(), changes);
  // A write that fails is an error, unlike the plain false for a base that does not match. The
  // caller can tell that sending the same set again makes sense.
  ASSERT_FALSE(failed.has_value());

  stdfs::remove_all(chapter);
  auto retried = cmd::save_project_changes(t.str(), changes);
  ASSERT_TRUE(retried.has_value()) << retried.error();
  // Accepted with base "T1" again, so the failed attempt did not move the known state on to "T2".
  EXPECT_TRUE(*retried);
  EXPECT_EQ(read_file(chapter), "重试后写入");
}

TEST(SaveProjectChanges, AfterAFailedSaveChangingNothingStillWritesTheFolderWhole) {
  TempDir t;
  const Json base = base_state();
  ASSERT_TRUE(cmd::save_project(t.str(), app::dump_compact(base)).has_value());
  // Both chapters change, but only the second one's file is blocked, so the save gets partway
  // before it fails.
  Json first = base["documents"][0], second = base["documents"][1];
  first["content"] = "写了一半";
  second["content"] = "写不进去";
  const stdfs::path chapter = t.path() / "manuscript" / "卷_1_第一卷" / "章_2_承.md";
  stdfs::remove(chapter);
  stdfs::create_directories(chapter / "x");
  ASSERT_FALSE(cmd::save_project_changes(t.str(), app::dump_compact(changes_from(base, {{"updatedAt", "T2"}},
                                                                                 {{"documents", {first, second, 2, 3}}})))
                   .has_value());
  // The rest of the test needs a half-written folder. It relies on the first chapter being written
  // before the second fails, so it stops here if that order changes.
  ASSERT_EQ(read_file(t.path() / "manuscript" / "卷_1_第一卷" / "章_1_起.md"), "写了一半");

  // The failed save wrote the first chapter's new text; the base is sent
  // back unchanged, and the folder is made whole again.
  stdfs::remove_all(chapter);
  // The same kind of empty set writes nothing after a good save. After a failed one the files may
  // not match the known state, so skipping the write here would leave the half-finished text in
  // place.
  auto r = cmd::save_project_changes(t.str(), app::dump_compact(changes_from(base, Json::object(), Json::object())));
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_TRUE(*r);
  EXPECT_EQ(read_file(chapter), "二章正文");
  // The new text of the failed save is replaced by the base's, because the set that was accepted
  // last asks for the base and nothing else.
  EXPECT_EQ(read_file(t.path() / "manuscript" / "卷_1_第一卷" / "章_1_起.md"), "一章正文");
}

TEST(SaveProjectChanges, BadChangeSetsAreErrorsOrRefusals) {
  TempDir t;
  // The set has no base, yet the error is about the folder, so the folder is looked at before the
  // contents of the set.
  auto missing = cmd::save_project_changes((t.path() / "gone").string(), "{}");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "项目目录不存在！");
  // Nothing was ever saved in this folder, which alone would give the answer false. Getting an
  // error shows that the text is parsed before the base is compared.
  auto not_json = cmd::save_project_changes(t.str(), "{");
  ASSERT_FALSE(not_json.has_value());
  // Only the start is compared, since the rest is the parser's own message.
  EXPECT_TRUE(not_json.error().starts_with("JSON解析失败: ")) << not_json.error();

  const Json base = base_state();
  // Four shapes that must not apply: a list with an unknown name, a negative position, a set that
  // is an array, and a change set that is itself an array. The first three name the right base, so
  // the refusal is due to their shape.
  for (const char* bad : {R"({"base": {"id": "p", "updatedAt": "T1"}, "lists": {"chapters": []}})",
                          R"({"base": {"id": "p", "updatedAt": "T1"}, "lists": {"binder": [-1]}})",
                          R"({"base": {"id": "p", "updatedAt": "T1"}, "set": []})", R"([])"}) {
    SCOPED_TRACE(bad);
    // Applies the set to a state in memory, so no folder or saved state plays a part in the
    // answer.
    EXPECT_FALSE(cmd::apply_project_changes(base, *app::parse_json(bad)).has_value());
  }
}

TEST(SaveProjectChanges, AnswerOnlyWhileTheFolderStillHoldsTheDatabaseItWasReadFrom) {
  // Ctrl+S and the periodic save of an unedited book send a change set that
  // changes nothing: its answer says whether the book is still in its folder.
  struct Case {
    const char* name;
    // take disturbs the folder and put_back undoes it. An empty put_back ends the case after the
    // refusals.
    std::function<void(const stdfs::path& dir, const stdfs::path& aside)> take, put_back;
    // An error whose text holds this; empty: the answer false (only a whole state may go there).
    const char* error;
  };
  // The cases capture this by reference, so it has to outlive the loop that calls them.
  const stdfs::path database = "project.sqlite";
  const Case cases[] = {
      {"the folder renamed", [](auto& dir, auto& aside) { stdfs::rename(dir, aside); },
       [](auto& dir, auto& aside) { stdfs::rename(aside, dir); }, "项目目录不存在"},
      {"its database moved away", [&](auto& dir, auto& aside) { stdfs::rename(dir / database, aside); },
       [&](auto& dir, auto& aside) { stdfs::rename(aside, dir / database); }, "project.sqlite 已不在原处"},
      {"a link in place of its database",
       [&](auto& dir, auto& aside) {
         // A rename keeps the same file under another name, so put_back returns the very file the
         // book was read from. Both temporary folders must be on one file system for this to work.
         stdfs::rename(dir / database, aside);
         // Following the link would reach the right file with the right rows, and it is still an
         // error: the database itself must be at its place.
         stdfs::create_symlink(aside, dir / database);
       },
       [&](auto& dir, auto& aside) {
         stdfs::remove(dir / database);
         stdfs::rename(aside, dir / database);
       },
       "project.sqlite 已不在原处"},
      {"another database in its place",
       [&](auto& dir, auto& aside) {
         stdfs::rename(dir / database, aside);
         // The copy has the same bytes as the original, so comparing contents would accept it. The
         // refusal shows that the file's identity counts.
         stdfs::copy_file(aside, dir / database);
       },
       nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t, elsewhere;
    // A folder inside the temporary one, so that it can be renamed as a whole. The place it goes
    // to lies in a second temporary folder, outside the one being moved.
    const stdfs::path dir = t.path() / "书";
    const stdfs::path aside = elsewhere.path() / "aside";
    stdfs::create_directory(dir);
    Json base = base_state();
    ASSERT_TRUE(cmd::save_project(dir.string(), app::dump_compact(base)).has_value());
    app::Reply reply{[&](const Json& v) { base = *app::parse_json(v.get<std::string>()); }, [](const std::string&) {}};
    ASSERT_TRUE(app::dispatch_command("load_project", {{"dirPath", dir.string()}}, reply));
    const std::string unchanged = app::dump_compact(changes_from(base, Json::object(), Json::object()));
    Json doc = base["documents"][0];
    doc["content"] = "不该写入别处";
    // The unchanged set alone would not show whether a real edit slips through, so both are sent
    // in each disturbed state.
    const std::string edited =
        app::dump_compact(changes_from(base, {{"updatedAt", "T2"}}, {{"documents", {doc, 1, 2, 3}}}));
    // Accepted before anything is moved, so the refusals that follow are due to the move.
    ASSERT_EQ(cmd::save_project_changes(dir.string(), unchanged), true);

    c.take(dir, aside);
    // A folder with a database of its own in place: nothing of it is written.
    const bool has_database = stdfs::is_regular_file(stdfs::symlink_status(dir / database));
    // symlink_status does not follow a link, so this is true only for the case with the copied
    // database. In the others there is no database file at its place to compare, and the map stays
    // empty and unused.
    const auto contents = has_database ? folder_contents(dir) : std::map<std::string, std::string>{};
    for (const std::string& changes : {unchanged, edited}) {
      auto r = cmd::save_project_changes(dir.string(), changes);
      // Looks at the first character: an empty text means that the answer must be false, without
      // an error.
      if (*c.error) {
        ASSERT_FALSE(r.has_value());
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
      } else {
        ASSERT_TRUE(r.has_value()) << r.error();
        EXPECT_FALSE(*r);
      }
    }
    if (has_database) EXPECT_EQ(folder_contents(dir), contents);
    // With the copy in place there is no way back in this test, so the case ends here.
    if (!c.put_back) continue;
    // Back where it was read from: the same file, and the book saves again.
    c.put_back(dir, aside);
    // The refusals did not drop the known state: with the original file back, the same base is
    // accepted without another load.
    EXPECT_EQ(cmd::save_project_changes(dir.string(), unchanged), true);
    ASSERT_EQ(cmd::save_project_changes(dir.string(), edited), true);
    // The edit refused while the file was away now reaches the chapter in its own folder.
    EXPECT_EQ(read_file(dir / "manuscript" / "卷_1_第一卷" / "章_1_起.md"), "不该写入别处");
  }
}
