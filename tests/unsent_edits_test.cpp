#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/dispatcher.hpp"
#include "commands/unsent_edits.hpp"

using app::Json;

namespace {

// One page's call through the dispatcher: the list it is given back, or the
// rejection text.
struct Answer {
  std::optional<Json> given_back;
  std::optional<std::string> rejected;
};

Answer note(const std::string& chapters_json) {
  Answer out;
  app::Reply reply{[&](const Json& v) { out.given_back = v; }, [&](const std::string& e) { out.rejected = e; }};
  EXPECT_TRUE(app::dispatch_command("note_unsent_edits", Json{{"chapters", chapters_json}}, reply));
  return out;
}

Json list(std::initializer_list<const char*> titles) {
  Json out = Json::array();
  for (const char* t : titles) out.push_back(t);
  return out;
}

}  // namespace

// The lifecycle over pages: a page's note is handed, once, to the page
// loaded after its web process died; a page that ended with nothing unsent,
// or a reload for any other reason, leaves nothing to tell.
TEST(UnsentEdits, TheNoteOfAPageWhoseProcessDiedGoesOnceToTheNextPage) {
  EXPECT_EQ(note("[]").given_back, list({}));
  EXPECT_EQ(note(R"(["第一章"])").given_back, list({}));
  EXPECT_EQ(note(R"(["第一章","第二章"])").given_back, list({}));
  app::commands::page_process_ended();
  // The reloaded page asks first, with nothing of its own yet.
  EXPECT_EQ(note("[]").given_back, list({"第一章", "第二章"}));
  EXPECT_EQ(note("[]").given_back, list({}));

  // Everything had reached the folder (the page said so): nothing to tell.
  EXPECT_EQ(note(R"(["第三章"])").given_back, list({}));
  EXPECT_EQ(note("[]").given_back, list({}));
  app::commands::page_process_ended();
  EXPECT_EQ(note("[]").given_back, list({}));

  // A page that dies again before it said anything keeps the first loss.
  EXPECT_EQ(note(R"(["第四章"])").given_back, list({}));
  app::commands::page_process_ended();
  app::commands::page_process_ended();
  EXPECT_EQ(note("[]").given_back, list({"第四章"}));
}

TEST(UnsentEdits, RefusesWhatIsNotAListOfTitlesAndKeepsTheNoteBefore) {
  EXPECT_EQ(note(R"(["第五章"])").given_back, list({}));
  const char* refused[] = {"", "{}", "\"第一章\"", "[1]", R"(["a",null])", "[", "[[]]"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    Answer a = note(text);
    EXPECT_FALSE(a.given_back);
    ASSERT_TRUE(a.rejected);
    EXPECT_EQ(a.rejected->rfind("未保存章节记录无效：", 0), 0u) << *a.rejected;
  }
  app::commands::page_process_ended();
  EXPECT_EQ(note("[]").given_back, list({"第五章"}));
}

TEST(UnsentEdits, AVeryLongNoteIsCutNotRefused) {
  Json many = Json::array();
  for (int i = 0; i < 500; ++i) many.push_back("章" + std::to_string(i));
  EXPECT_EQ(note(many.dump()).given_back, list({}));
  app::commands::page_process_ended();
  Json lost = *note("[]").given_back;
  ASSERT_EQ(lost.size(), 50u);
  EXPECT_EQ(lost.front(), "章0");
}
