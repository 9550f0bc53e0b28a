#include <gtest/gtest.h>

#include <set>

#include "shell/downloads.hpp"
#include "shell/navigation.hpp"

namespace {

using app::shell::Verdict;

TEST(Navigation, OnlyTheOwnPageLoads) {
  struct Case {
    const char* uri;
    bool link_click;
    Verdict verdict;
  };
  const Case cases[] = {
      {"app://main/index.html", false, Verdict::Allow},
      {"app://main/index.html#/editor", true, Verdict::Allow},
      {"app://main", false, Verdict::Allow},
      {"about:blank", false, Verdict::Allow},
      {"about:srcdoc", false, Verdict::Allow},
      {"blob:app://main/6f1c-41", true, Verdict::Allow},  // the page's own download link
      {"blob:https://example.com/6f1c-41", true, Verdict::Refuse},
      {"app://mainframe.example/", false, Verdict::Refuse},
      {"app://other/index.html", false, Verdict::Refuse},
      {"https://example.com/", true, Verdict::OpenInBrowser},
      {"HTTP://example.com/", true, Verdict::OpenInBrowser},
      {"https://example.com/", false, Verdict::Refuse},
      {"http://127.0.0.1:5173/", false, Verdict::Refuse},
      {"file:///home/writer/chapter.md", false, Verdict::Refuse},  // a dropped file
      {"file:///home/writer/chapter.md", true, Verdict::Refuse},
      {"data:text/html,<p>x</p>", false, Verdict::Refuse},
      {"javascript:alert(1)", true, Verdict::Refuse},
      {"mailto:someone@example.com", true, Verdict::Refuse},
  };
  for (const auto& c : cases) EXPECT_EQ(app::shell::judge_navigation(c.uri, c.link_click), c.verdict) << c.uri;
}

TEST(Navigation, NewWindows) {
  EXPECT_EQ(app::shell::judge_new_window(""), Verdict::Allow);  // window.open('') for printing
  EXPECT_EQ(app::shell::judge_new_window("about:blank"), Verdict::Allow);
  EXPECT_EQ(app::shell::judge_new_window("https://example.com/help"), Verdict::OpenInBrowser);
  EXPECT_EQ(app::shell::judge_new_window("app://main/index.html"), Verdict::Refuse);
  EXPECT_EQ(app::shell::judge_new_window("file:///etc/passwd"), Verdict::Refuse);
}

TEST(Downloads, NeverOverwriteAndNeverLeaveTheFolder) {
  std::set<std::string> present = {"/dl/novel.txt", "/dl/novel (1).txt", "/dl/README", "/dl/.profile",
                                   "/dl/book.epub.txt"};
  auto exists = [&](const std::string& p) { return present.contains(p); };
  const std::pair<const char*, const char*> cases[] = {
      {"chapter.md", "/dl/chapter.md"},
      {"novel.txt", "/dl/novel (2).txt"},
      {"README", "/dl/README (1)"},
      {".profile", "/dl/.profile (1)"},
      {"book.epub.txt", "/dl/book.epub (1).txt"},
      {"../../etc/passwd", "/dl/passwd"},
      {"..\\evil.bat", "/dl/evil.bat"},
      {"..", "/dl/download"},
      {"", "/dl/download"},
      {"我的小说.novel-project.json", "/dl/我的小说.novel-project.json"},
  };
  for (const auto& [suggested, expected] : cases)
    EXPECT_EQ(app::shell::unique_download_path("/dl", suggested, exists), expected) << suggested;
}

}  // namespace
