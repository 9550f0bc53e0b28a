/*
 * Checks the decisions behind the application window: which addresses may load, where a download
 * is saved, how the page is told about it, and which context menu entries remain. The functions
 * take plain values, and the file lookup is passed in as a callback, so no window, network or real
 * folder is needed. Only the download notice runs in a script engine, because its result is itself
 * a script.
 */
#include <gtest/gtest.h>

#include <jsc/jsc.h>

#include <set>

#include "shell/context_menu.hpp"
#include "shell/downloads.hpp"
#include "shell/navigation.hpp"
#include "util/json.hpp"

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
  // The page's own address may load in the main window but not in a new one.
  EXPECT_EQ(app::shell::judge_new_window("app://main/index.html"), Verdict::Refuse);
  EXPECT_EQ(app::shell::judge_new_window("file:///etc/passwd"), Verdict::Refuse);
}

TEST(Downloads, NeverOverwriteAndNeverLeaveTheFolder) {
  // Stands in for the files already in the folder, so the test touches no disk.
  std::set<std::string> present = {"/dl/novel.txt", "/dl/novel (1).txt", "/dl/README", "/dl/.profile",
                                   "/dl/book.epub.txt"};
  auto exists = [&](const std::string& p) { return present.contains(p); };
  // A taken name gets the first free number: novel.txt and novel (1).txt exist, so the result is
  // novel (2).txt. The number goes before the last extension only, and the leading dot of .profile
  // does not start an extension. Folder parts are cut at both kinds of slash, and a name with
  // nothing usable left becomes "download".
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

// The page hears where a download went, whatever the file name holds: the
// path reaches it as data, never as script.
TEST(Downloads, TheNoticeCarriesThePathAsData) {
  JSCContext* context = jsc_context_new();
  jsc_context_evaluate(context,
                       "var seen = []; var window = { dispatchEvent: (e) => seen.push(e) };"
                       "class CustomEvent { constructor(type, init) { this.type = type; this.detail = init.detail; } }",
                       -1);
  // Holds a quote, a closing parenthesis, a backslash, a line break and a closing script tag, each
  // of which could end or break a string pasted into a script unescaped.
  const std::string path = "/home/作者/下载/\"); alert(1); (\"\\\n</script>.json";
  for (bool ok : {true, false}) {
    g_object_unref(jsc_context_evaluate(context, app::shell::download_notice_script(path, ok).c_str(), -1));
  }
  JSCValue* seen = jsc_context_evaluate(context, "JSON.stringify(seen)", -1);
  gchar* text = jsc_value_to_string(seen);
  // Success and failure use the same event type and differ only in ok. Comparing parsed JSON makes
  // the order of the keys irrelevant.
  const app::Json expected = app::Json::array({{{"type", "quillora-download"}, {"detail", {{"path", path}, {"ok", true}}}},
                                              {{"type", "quillora-download"}, {"detail", {{"path", path}, {"ok", false}}}}});
  EXPECT_EQ(app::parse_json(text), expected);
  g_free(text);
  g_object_unref(seen);
  g_object_unref(context);
}

TEST(ContextMenu, OnlyEditingEntriesInTheText) {
  using E = app::shell::MenuEntry;
  // What the engine offers in editable text, as seen: spelling, the edit
  // entries, then its font, emoji and Unicode entries.
  const std::vector<E> in_text = {E::Other, E::Separator, E::Cut,   E::Copy,         E::Paste,     E::PasteAsPlainText,
                                  E::Delete, E::Separator, E::SelectAll, E::Separator, E::InputMethods, E::Other,
                                  E::Separator, E::Other,  E::Other};
  // kept lists positions in entries, not the entries themselves.
  struct Case {
    const char* what;
    bool editable;
    std::vector<E> entries;
    std::vector<std::size_t> kept;
  };
  // In the text, positions 2 to 10 stay: the separators at 1 and 12 would come first and last once
  // the engine's own entries are gone. In the last case, dropping position 3 leaves the separators
  // at 2 and 4 side by side, and the later one is kept, giving 1, 4, 5.
  const Case cases[] = {
      {"outside the text: back, forward, stop, reload", false, {E::Other, E::Other, E::Other, E::Other}, {}},
      {"outside the text, even with editing entries", false, {E::Copy, E::Separator, E::SelectAll}, {}},
      {"in the text", true, in_text, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"nothing but the engine's own entries", true, {E::Other, E::Separator, E::Other}, {}},
      {"no separator first, last or doubled", true, {E::Separator, E::Copy, E::Separator, E::Other, E::Separator, E::Paste, E::Separator}, {1, 4, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(app::shell::kept_menu_entries(c.editable, c.entries), c.kept) << c.what;

  EXPECT_STREQ(app::shell::menu_entry_label(E::Cut), "剪切");
  EXPECT_STREQ(app::shell::menu_entry_label(E::Copy), "复制");
  EXPECT_STREQ(app::shell::menu_entry_label(E::Paste), "粘贴");
  EXPECT_STREQ(app::shell::menu_entry_label(E::SelectAll), "全选");
  // A null label means there is no text of our own for the entry, so callers must check for it.
  EXPECT_EQ(app::shell::menu_entry_label(E::InputMethods), nullptr);
}

}  // namespace
