/*
 * Checks the export command: which file names it takes, what it writes under a project's exports
 * folder, and what it leaves alone when it refuses or fails. The export_txt tests build real
 * temporary folders, make the call, then compare the returned error, the captured log or the files
 * on disk. A LogCapture has to exist before the call whose messages are looked up. Error texts are
 * matched whole, with the system's message and number, so a changed wording fails here.
 */
#include <gtest/gtest.h>

#include "commands/bodies.hpp"
#include "commands/export.hpp"
#include "support/ops_fixtures.hpp"
#include "support/store_fixtures.hpp"

using ops_test::entries;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
namespace stdfs = std::filesystem;

namespace {

const char* const kNameError = "导出文件名不合法，请检查书名中是否包含路径或特殊控制字符。";

// An existing project folder (it holds project.sqlite).
struct ExportProject {
  // tmp must stay declared before dir: members are initialised in declaration order, and dir is
  // built from tmp's path.
  TempDir tmp;
  stdfs::path dir = tmp.path() / "p";
  // An empty project.sqlite is enough for the export to accept the folder.
  ExportProject() { write_file(dir / "project.sqlite", ""); }
};

}  // namespace

TEST(ExportNames, Rules) {
  // 58 characters of 3 bytes make 174 bytes; with the 4 of ".txt" the name has 178, within the 180
  // allowed.
  const std::string chinese60 = [] {
    std::string s;
    for (int i = 0; i < 58; ++i) s += "书";
    return s;
  }();
  struct Case {
    std::string name;
    bool valid;
  };
  // The length limit counts the extension: 176 + 4 = 180 bytes pass, 177 + 4 = 181 do not.
  // Something must stand before the extension, so ".md" fails while "...txt" passes with ".." as
  // its stem. Device names are matched without regard to case on the part before the first dot,
  // which is why "Nul.tar.txt" fails, and a space after the name ("aux .txt") does not hide it.
  // U+0080 to U+009F count as control characters at both ends tried; U+00A0 does not.
  const Case cases[] = {
      {std::string(176, 'a') + ".txt", true},  // 180 bytes
      {std::string(177, 'a') + ".txt", false},
      {chinese60 + ".txt", true},  // 174 + 4 bytes
      {"第一卷.TXT", true},
      {"a.Md", true},
      {"a.tar.md", true},
      {".a.txt", true},
      {"", false},
      {".md", false},
      {"a.doc", false},
      {"a", false},
      {"a.", false},
      {"a/b.txt", false},
      {"a\\b.txt", false},
      {"a\tb.txt", false},
      {"a\u0085b.txt", false},
      {"a\u009fb.txt", false},
      {"a\u00a0b.txt", true},
      {"a\x7f.txt", false},
      {"C:novel.txt", false},
      {"a:b.txt", false},
      {"a<b.txt", false},
      {"a>b.txt", false},
      {"a\"b.txt", false},
      {"a|b.txt", false},
      {"a?.txt", false},
      {"a*.txt", false},
      {"a.txt.", false},  // trailing dot
      {"a.txt ", false},  // trailing space
      {"CON.txt", false},
      {"con.md", false},
      {"Nul.tar.txt", false},
      {"COM1.txt", false},
      {"lpt9.md", false},
      {"COM0.txt", true},
      {"CONSOLE.txt", true},
      {"aux .txt", false},
      {"\xff.txt", false},  // not UTF-8
      {"..", false},
      {"...txt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::commands::is_valid_export_name(c.name), c.valid);
  }
}

TEST(ExportTxt, WritesAndReplacesTheFile) {
  ExportProject p;
  test_support::LogCapture log;
  ASSERT_TRUE(app::commands::export_txt(p.dir.string(), "第一卷.TXT", "第一行\r\n第二行"));
  EXPECT_EQ(read_file(p.dir / "exports" / "第一卷.TXT"), "第一行\r\n第二行");
  // The second text is shorter than the first, so any bytes left from the old file would show.
  ASSERT_TRUE(app::commands::export_txt(p.dir.string(), "第一卷.TXT", "短"));
  EXPECT_EQ(read_file(p.dir / "exports" / "第一卷.TXT"), "短");
  ASSERT_TRUE(app::commands::export_txt(p.dir.string(), "空.md", ""));
  EXPECT_EQ(read_file(p.dir / "exports" / "空.md"), "");
  EXPECT_EQ(entries(p.dir / "exports"), (std::vector<std::string>{"空.md", "第一卷.TXT"}));  // no temporary files left
  const char* target = "app_lib::commands::export";
  EXPECT_TRUE(log.contains(target, "info", "准备执行 TXT/MD 手稿导出，目录: " + (p.dir / "exports").string()));
  EXPECT_TRUE(log.contains(target, "info", "手稿 TXT 导出成功！"));
}

// The name is refused before the exports folder is made and before the first log message, so both
// must still be absent afterwards.
TEST(ExportTxt, RefusedNameTouchesNothing) {
  ExportProject p;
  test_support::LogCapture log;
  EXPECT_EQ(app::commands::export_txt(p.dir.string(), "../x.txt", "x").error(), kNameError);
  EXPECT_FALSE(stdfs::exists(p.dir / "exports"));
  EXPECT_TRUE(log.records().empty());
}

TEST(ExportTxt, WritesOnlyIntoAnExistingProjectFolder) {
  TempDir tmp;
  write_file(tmp.path() / "file", "x");
  stdfs::create_directories(tmp.path() / "plain");
  write_file(tmp.path() / "json_only" / "project.json", "{}");
  struct Case {
    std::string dir;
    std::string error;
  };
  // The folder itself is checked: it must be absolute, exist, be a directory and hold one of the
  // two project files. An empty path counts as not absolute.
  const Case cases[] = {
      {(tmp.path() / "missing").string(), "创建导出路径失败: No such file or directory (os error 2)"},
      {(tmp.path() / "file").string(), "创建导出路径失败: Not a directory (os error 20)"},
      {(tmp.path() / "plain").string(), "创建导出路径失败: 目录中没有 project.sqlite 或 project.json"},
      {"relative/p", "创建导出路径失败: 项目目录必须是绝对路径"},
      {"", "创建导出路径失败: 项目目录必须是绝对路径"},
  };
  test_support::LogCapture log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(app::commands::export_txt(c.dir, "a.txt", "x").error(), c.error);
  }
  // A refused call must not create the missing project folder, nor an exports folder inside one
  // that is no project.
  EXPECT_FALSE(stdfs::exists(tmp.path() / "missing"));
  EXPECT_FALSE(stdfs::exists(tmp.path() / "plain" / "exports"));
  // The logged text and the returned one start differently, so each is matched on its own.
  EXPECT_TRUE(log.contains("app_lib::commands::export", "error", "创建导出文件夹失败: No such file or directory (os error 2)"));
  EXPECT_TRUE(app::commands::export_txt((tmp.path() / "json_only").string(), "a.txt", "x"));
}

TEST(ExportTxt, FileSystemFailures) {
  ExportProject p;
  write_file(p.dir / "exports", "a file where the folder goes");
  test_support::LogCapture log;
  // With a plain file named exports, the failure is reported by the step that creates the text
  // file, not by the one that prepares the folder.
  EXPECT_EQ(app::commands::export_txt(p.dir.string(), "a.txt", "x").error(),
            "创建导出 TXT 物理文件失败: Not a directory (os error 20)");
  EXPECT_TRUE(log.contains("app_lib::commands::export", "error", "创建导出 TXT 文件失败: Not a directory (os error 20)"));

  ExportProject q;
  stdfs::create_directories(q.dir / "exports" / "a.txt");  // a folder where the file goes
  EXPECT_EQ(app::commands::export_txt(q.dir.string(), "a.txt", "x").error(),
            "创建导出 TXT 物理文件失败: Is a directory (os error 21)");
}

TEST(ExportTxt, ReplacesALinkRatherThanWritingThroughIt) {
  ExportProject p;
  write_file(p.tmp.path() / "outside.txt", "outside");
  stdfs::create_directories(p.dir / "exports");
  stdfs::create_symlink(p.tmp.path() / "outside.txt", p.dir / "exports" / "a.txt");
  // The export must succeed by putting a regular file in the link's place; the file the link
  // pointed to keeps its text.
  ASSERT_TRUE(app::commands::export_txt(p.dir.string(), "a.txt", "new"));
  EXPECT_EQ(read_file(p.tmp.path() / "outside.txt"), "outside");
  EXPECT_FALSE(stdfs::is_symlink(p.dir / "exports" / "a.txt"));
  EXPECT_EQ(read_file(p.dir / "exports" / "a.txt"), "new");
}

// An exports folder that is a link to a folder elsewhere is refused:
// nothing is written outside the project folder.
TEST(ExportTxt, RefusesAnExportsFolderThatIsALink) {
  ExportProject p;
  stdfs::create_directories(p.tmp.path() / "elsewhere");
  stdfs::create_directory_symlink(p.tmp.path() / "elsewhere", p.dir / "exports");
  auto exported = app::commands::export_txt(p.dir.string(), "a.txt", "new");
  ASSERT_FALSE(exported);
  EXPECT_EQ(exported.error(),
            "创建导出路径失败: 项目文件夹中的“exports”是符号链接，为保护项目以外的文件，已拒绝通过它读写。"
            "请把它换成普通的文件或文件夹。");
  // Empty also means that no temporary file was made on the far side of the link.
  EXPECT_TRUE(stdfs::is_empty(p.tmp.path() / "elsewhere"));
}
