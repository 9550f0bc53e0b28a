/*
 * Checks three small platform helpers against the real system: the text made for an error number,
 * the program and temporary folders, and the choice of how the page is painted. The last two
 * depend on environment variables, which belong to the whole process. Those tests therefore save
 * the old value, set their own and put the old one back at the end.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/folders.hpp"
#include "platform/os_error.hpp"
#include "platform/page_painter.hpp"

TEST(OsErrorText, SystemMessageThenTheErrorNumber) {
  EXPECT_EQ(app::platform::os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(app::platform::os_error_text(EACCES), "Permission denied (os error 13)");
  EXPECT_EQ(app::platform::os_error_text(std::error_code(ENOTDIR, std::system_category())),
            "Not a directory (os error 20)");

  // A regular file used as a parent folder makes the system report ENOTDIR, so the text is also
  // checked for an error that the filesystem library filled in.
  auto file = std::filesystem::temp_directory_path() / "quillora-os-error-probe";
  { std::ofstream(file) << "x"; }
  std::error_code ec;
  std::filesystem::create_directory(file / "sub", ec);  // a file where a folder is expected
  std::filesystem::remove(file);
  EXPECT_EQ(app::platform::os_error_text(ec), "Not a directory (os error 20)");
}

TEST(Folders, ExecutableFolderAndTempFolder) {
  auto exe = app::platform::executable_folder();
  ASSERT_TRUE(exe.has_value());
  // The test program looks for itself, so its file must keep the name platform_test.
  EXPECT_TRUE(std::filesystem::exists(*exe / "platform_test"));

  const char* saved = std::getenv("TMPDIR");
  // Copied, because the pointer from getenv may no longer be valid once setenv changes the
  // variable.
  std::string restore = saved ? saved : "";
  setenv("TMPDIR", "/var/tmp/q", 1);
  EXPECT_EQ(app::platform::temp_folder(), "/var/tmp/q");
  unsetenv("TMPDIR");
  EXPECT_EQ(app::platform::temp_folder(), "/tmp");
  // If the variable was unset to begin with, the unsetenv above has already restored that.
  if (saved) setenv("TMPDIR", restore.c_str(), 1);
}

// Without a render node the page is painted on the processor; a render node,
// or a value the writer set, leaves WebKit's own choice.
TEST(PagePainter, ProcessorPaintingOnlyWithoutRenderNodeAndUnlessChosen) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "quillora-page-painter";
  // A run that stopped halfway may have left its folders behind, and an extra file there would
  // change the answers.
  fs::remove_all(root);
  fs::create_directories(root / "cards-only");
  { std::ofstream(root / "cards-only" / "card0") << ""; }
  fs::create_directories(root / "with-render");
  { std::ofstream(root / "with-render" / "card1") << ""; }
  { std::ofstream(root / "with-render" / "renderD129") << ""; }

  struct Case {
    const char* folder;
    const char* preset;  // the variable before, or null when unset
    const char* after;   // the variable after, or null when unset
  };
  // The folder decides only while the variable is unset: without a render node it becomes "1",
  // with one it stays unset. A value already present is kept, even "0" where there is no render
  // node.
  const Case cases[] = {
      {"missing", nullptr, "1"},
      {"cards-only", nullptr, "1"},
      {"with-render", nullptr, nullptr},
      {"missing", "0", "0"},
      {"with-render", "1", "1"},
  };
  const char* kVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
  const char* saved = std::getenv(kVariable);
  const std::string restore = saved ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " preset " + (c.preset ? c.preset : "unset"));
    // Set or cleared for each case, because the case before may have left a value.
    if (c.preset) setenv(kVariable, c.preset, 1);
    else unsetenv(kVariable);
    EXPECT_EQ(app::platform::has_render_node(root / c.folder), std::string(c.folder) == "with-render");
    app::platform::choose_page_painter(root / c.folder);
    const char* after = std::getenv(kVariable);
    if (c.after) {
      // Must stop on null, since the comparison below reads the text.
      ASSERT_NE(after, nullptr);
      EXPECT_STREQ(after, c.after);
    } else {
      EXPECT_EQ(after, nullptr);
    }
  }
  if (saved) setenv(kVariable, restore.c_str(), 1);
  else unsetenv(kVariable);
  fs::remove_all(root);
}
