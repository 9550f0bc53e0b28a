#include <gtest/gtest.h>

#include "commands/bodies.hpp"
#include "commands/search.hpp"
#include "support/store_fixtures.hpp"

using app::Json;
using test_support::TempDir;
namespace stdfs = std::filesystem;

namespace {

// A project with a chapter text, a note and a character, saved so that the
// index holds binder, entity and document rows.
class SearchProject : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = app::commands::create_project(dir_.str(), "搜索");
    ASSERT_TRUE(created) << created.error();
    state_ = *app::parse_json(*created);
    state_["documents"][0]["content"] = "夜色里，他终于说出了第一句对白。The ORange cat sang; say hi.";
    state_["storyEntities"] = Json::array({Json{{"id", "e1"}, {"type", "character"}, {"name", "林舟"},
                                               {"aliases", {"阿舟"}}, {"description", "xylophone player"}}});
    save();
  }
  void save() {
    auto saved = app::commands::save_project(dir_.str(), app::dump_compact(state_));
    ASSERT_TRUE(saved) << saved.error();
  }
  Json search(const std::string& query) {
    auto hits = app::commands::search_project(dir_.str(), query);
    EXPECT_TRUE(hits) << hits.error();
    return hits ? *hits : Json();
  }
  std::string id(int binder_index) { return state_["binder"][binder_index]["id"]; }

  TempDir dir_;
  Json state_;
};

std::vector<std::string> ids_and_types(const Json& hits) {
  std::vector<std::string> out;
  for (const auto& h : hits) out.push_back(h["itemId"].get<std::string>() + "/" + h["type"].get<std::string>());
  return out;
}

}  // namespace

TEST_F(SearchProject, FindsChineseWordsInsideSentences) {
  const std::string chapter = id(2), note = id(3);
  // 对白 sits inside a sentence of the note and of the chapter: no token of its own.
  Json hits = search("对白");
  EXPECT_EQ(ids_and_types(hits),
            (std::vector<std::string>{note + "/note", chapter + "/document", note + "/document"}));
  EXPECT_EQ(hits[0]["preview"], "临时存放===对白===、桥段、设定和伏笔。");
  EXPECT_EQ(hits[1]["preview"], "夜色里，他终于说出了第一句===对白===。The ORange cat...");
  // A title-only hit shows the start of the text.
  hits = search("灵感");
  EXPECT_EQ(ids_and_types(hits), (std::vector<std::string>{note + "/note", note + "/document"}));
  EXPECT_EQ(hits[0]["preview"], "临时存放对白、桥段、设定和伏笔。");
  // A whole title is a token: found by the phrase query, not twice.
  hits = search("第一章");
  EXPECT_EQ(ids_and_types(hits), (std::vector<std::string>{chapter + "/chapter", chapter + "/document"}));
  EXPECT_EQ(ids_and_types(search("阿舟")), (std::vector<std::string>{"e1/character"}));
}

TEST_F(SearchProject, QueryTextNeverBecomesQuerySyntax) {
  const std::string chapter = id(2);
  struct Case {
    const char* query;
    std::vector<std::string> hits;
  };
  const Case cases[] = {
      {"ORange", {chapter + "/document"}},  // not cut to "ange"
      {"ange", {}},
      {"orange CAT", {chapter + "/document"}},
      {"note", {}},  // the type column is not searched
      {"chapter", {}},
      {"say \"hi", {chapter + "/document"}},  // one phrase of the remaining words
      {"cat OR xylophone", {}},
      {"x*", {}},  // no prefix search
      {"title:cat", {}},
      {"body : cat", {}},
      {"NOT cat", {}},
      {"\"", {}},
      {"*", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(ids_and_types(search(c.query)), c.hits);
  }
  Json hits = search("  orange\t");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]["preview"], "夜色里，他终于说出了第一句对白。The ===ORange=== cat sang; say hi.");
  EXPECT_EQ(app::dump_compact(hits[0]).substr(0, 12), "{\"itemId\":\"i");
  std::vector<std::string> keys;
  for (auto& [k, v] : hits[0].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"itemId", "preview", "title", "type"}));
}

// Every save rebuilds the index: saving the same state again changes no
// result, and after an edit the results are those of a new project that
// holds the edited state.
TEST_F(SearchProject, ResultsFollowEverySave) {
  const std::string chapter = id(2);
  const char* const queries[] = {"对白", "灵感", "第一章", "orange", "xylophone", "阿舟", "晨雾"};
  auto results = [&](const TempDir& dir) {
    Json all = Json::array();
    for (const char* q : queries) all.push_back(app::commands::search_project(dir.str(), q).value());
    return all;
  };
  auto index_rows = [](const TempDir& dir) {
    return test_support::RawDb(dir.path() / "project.sqlite").rows("SELECT rowid, * FROM search_index");
  };
  const Json first = results(dir_);
  const auto first_rows = index_rows(dir_);
  EXPECT_EQ(ids_and_types(search("orange")), std::vector<std::string>{chapter + "/document"});

  save();
  EXPECT_EQ(results(dir_), first);
  EXPECT_EQ(index_rows(dir_), first_rows);

  state_["documents"][0]["content"] = "晨雾散去，门外只剩一句对白。";
  save();
  TempDir fresh;
  auto saved = app::commands::save_project(fresh.str(), app::dump_compact(state_));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(results(dir_), results(fresh));
  EXPECT_EQ(index_rows(dir_), index_rows(fresh));
  EXPECT_EQ(search("orange"), Json::array());
  EXPECT_EQ(ids_and_types(search("晨雾")), std::vector<std::string>{chapter + "/document"});
}

TEST_F(SearchProject, BlankQueryRunsNoQuery) {
  test_support::LogCapture log;
  for (const char* blank : {"", "   ", "\t\u3000 "}) EXPECT_EQ(search(blank), Json::array());
  for (const auto& r : log.records()) EXPECT_NE(r.target, "app_lib::commands::search") << r.text;
  search("cat");
  EXPECT_TRUE(log.contains("app_lib::commands::search", "info", "开始执行 FTS5 全文搜索，关键词: \"cat\""));
  EXPECT_TRUE(log.contains("app_lib::commands::search", "info", "FTS5 搜索匹配完毕，命中记录数: 1"));
}

TEST_F(SearchProject, AtMostFiftyHits) {
  for (int i = 0; i < 60; ++i) {
    state_["binder"].push_back({{"id", "n" + std::to_string(i)}, {"type", "note"}, {"title", "笔记" + std::to_string(i)},
                                {"synopsis", "apple 的苹果"}, {"sortOrder", i + 3}});
  }
  save();
  EXPECT_EQ(search("apple").size(), 50u);  // phrase hits
  EXPECT_EQ(search("苹果").size(), 50u);   // substring hits
}

// A search only reads: a missing folder is an error, and neither it nor a
// database is made.
TEST(Search, FolderWithoutDatabaseAndBrokenFolder) {
  TempDir tmp;
  auto hits = app::commands::search_project(tmp.str(), "x");
  ASSERT_TRUE(hits);
  EXPECT_EQ(*hits, Json::array());
  EXPECT_FALSE(stdfs::exists(tmp.path() / "project.sqlite"));
  const auto missing = tmp.path() / "missing" / "book";
  EXPECT_EQ(app::commands::search_project(missing.string(), "x").error(),
            "无法搜索：项目文件夹“" + missing.string() + "”不存在或不是文件夹（No such file or directory (os error 2)）。");
  EXPECT_FALSE(stdfs::exists(tmp.path() / "missing"));
  test_support::write_file(tmp.path() / "file", "x");
  EXPECT_EQ(app::commands::search_project((tmp.path() / "file").string(), "x").error(),
            "无法搜索：项目文件夹“" + (tmp.path() / "file").string() + "”不存在或不是文件夹（Not a directory (os error 20)）。");
}

TEST(Search, SubstringPreview) {
  using app::commands::substring_preview;
  struct Case {
    const char* body;
    const char* query;
    const char* preview;
  };
  const Case cases[] = {
      {"甲对白乙", "对白", "甲===对白===乙"},
      {"一二三四五六七八九十一二三四五六对白", "对白", "...二三四五六七八九十一二三四五六===对白==="},
      {"对白一二三四五六七八九十一二三四五六", "对白", "===对白===一二三四五六七八九十一二三四五..."},
      {"对白与对白", "对白", "===对白===与对白"},
      {"", "对白", ""},
      {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一", "灵感",
       "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(substring_preview(c.body, c.query), c.preview);
  }
}

// The index holds the text as the writer sees it: references decoded, tags
// and markers gone, in the current stored form and the earlier one.
TEST_F(SearchProject, SearchesAndPreviewsTheWritersText) {
  const std::string chapter = id(2), note = id(3);
  state_["documents"][0]["content"] =
      "　　他在AT&amp;T上班，1&#61;1。\n\n**a&#42;b** <comment value=\"批注\">&lt;注&gt;</comment>里";
  state_["documents"][1]["content"] = "&#12288;&#12288;旧稿：她也在AT&amp;T。";
  save();
  EXPECT_EQ(ids_and_types(search("AT&T")), (std::vector<std::string>{chapter + "/document", note + "/document"}));
  Json hits = search("1=1");
  ASSERT_EQ(ids_and_types(hits), (std::vector<std::string>{chapter + "/document"}));
  EXPECT_EQ(hits[0]["preview"], "　　他在AT&T上班，===1=1===。\n\na*b <注>里");
  EXPECT_EQ(ids_and_types(search("a*b")), (std::vector<std::string>{chapter + "/document"}));
  EXPECT_EQ(ids_and_types(search("<注>")), (std::vector<std::string>{chapter + "/document"}));
  EXPECT_EQ(search("旧稿")[0]["preview"], "　　===旧稿===：她也在AT&T。");
  for (const char* markup : {"amp", "12288", "42", "comment", "批注"}) {
    SCOPED_TRACE(markup);
    EXPECT_EQ(search(markup), Json::array());
  }
}
