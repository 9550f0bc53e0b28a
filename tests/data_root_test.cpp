/*
 * Checks how a data folder is proposed, judged and created. The rule tests describe a made-up
 * Windows or Linux machine in a FakeMachine and pass its Environment to the functions, so both
 * path styles run on one system and no disk is touched. The on-disk tests work in a temporary
 * folder with real links and files, and some point the process's HOME there for a moment. Refusals
 * are compared as complete messages, which tells apart the rule that refused a path from the
 * others.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "commands/bodies.hpp"
#include "commands/data_root.hpp"
#include "support/store_fixtures.hpp"

using app::commands::Environment;
using app::commands::PathStyle;
using test_support::TempDir;
namespace stdfs = std::filesystem;

namespace {

// Repeated here as literal texts, so that a change of wording in the program fails these tests.
const char* const kEmpty = "数据目录不能为空。";
const char* const kParent = "数据目录不能包含上级跳转路径。";
const char* const kDiskRoot = "不能直接把磁盘根目录作为数据目录。";
const char* const kSystem = "不能把系统目录或程序安装目录作为数据目录。";
const char* const kInstall = "不能把软件安装目录作为数据目录。";
const char* const kProject = "当前目录看起来是单个小说项目目录，请选择它的上级数据目录。";

// A made-up machine: variables, existing paths (exact texts), executable and
// current folder.
struct FakeMachine {
  // Set this before calling env(), which passes the style on directly; the other fields are
  // reached through functions.
  PathStyle style = PathStyle::windows;
  std::map<std::string, std::string> vars;
  // Looked up by exact text, with no folding of letter case or separators. An entry is found only
  // if the code under test builds the path in just this spelling, for example with a backslash
  // before project.json.
  std::set<std::string> existing;
  std::optional<std::string> exe_folder;
  std::optional<std::string> cwd;

  // The functions keep a pointer to this FakeMachine, so it must outlive the Environment and stay
  // where it is. Variables, paths and folders are read when a function is called, not when env()
  // runs.
  Environment env() const {
    return Environment{
        style,
        [this](const std::string& name) -> std::optional<std::string> {
          auto it = vars.find(name);
          if (it == vars.end()) return std::nullopt;
          return it->second;
        },
        [this] { return exe_folder; },
        [this] { return cwd; },
        [this](const std::string& path) { return existing.count(path) > 0; },
    };
  }
};

// Folds success and refusal into one string, so that a table can list "ok" beside the messages.
std::string check(const std::string& path, const Environment& env) {
  auto result = app::commands::validate_data_root(path, env);
  return result ? "ok" : result.error();
}

}  // namespace

// Walks through the refusals for Windows paths, each next to a near miss that must pass.
TEST(DataRootChecks, WindowsRulesInOrder) {
  FakeMachine m;
  m.vars = {{"WINDIR", "C:\\Windows"}, {"ProgramFiles", "C:\\Program Files"}};
  m.exe_folder = "E:\\Apps\\Quillora";
  // Each folder has one of the two marker files, which shows that either alone is enough to make
  // it a project folder.
  m.existing = {"D:\\Novel\\project.json", "D:\\Db\\project.sqlite"};
  const Environment env = m.env();
  struct Case {
    const char* path;
    std::string expected;
  };
  // Windows paths are compared without regard to letter case, and / counts as \, so
  // e:/apps/quillora/data lies inside E:\Apps\Quillora. Only whole folder names match:
  // C:\WindowsNovels begins with the letters of C:\Windows but is not inside it. The ".." rule
  // likewise looks at whole names, including one that directly follows a drive, as in C:..\x.
  const Case cases[] = {
      {"", kEmpty},
      {"D:\\novels\\..\\x", kParent},
      {"..", kParent},
      {"a/../b", kParent},
      {"C:..\\x", kParent},
      {"D:\\..x\\y", "ok"},  // a name that merely starts with two dots
      {"C:\\", kDiskRoot},
      {"c:/", kDiskRoot},
      {"Z:\\", kDiskRoot},
      {"C:", "ok"},  // no separator: not the disk-root form
      {"C:\\Windows", kSystem},
      {"c:\\WINDOWS", kSystem},
      {"C:/Windows/System32/x", kSystem},
      {"C:\\Program Files\\Tool", kSystem},
      {"C:\\Program Filesx", "ok"},
      {"C:\\WindowsNovels", "ok"},
      {"E:\\Apps\\Quillora", kInstall},
      {"e:/apps/quillora/data", kInstall},
      {"E:\\Apps\\QuilloraX", "ok"},
      {"D:\\Novel", kProject},  // project.json alone
      {"D:\\Db", kProject},
      {"D:\\Novels", "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(check(c.path, env), c.expected);
  }
}

TEST(DataRootChecks, VariablesThatAreMissingOrNotUnicodeAreSkipped) {
  FakeMachine m;  // the fake reports a non-Unicode variable as unset, as the real reader does
  // System folders are taken from the variables. With SystemRoot on D:, a path below D:\Win is
  // refused, while C:\Windows is an ordinary folder on this machine.
  m.vars = {{"SystemRoot", "D:\\Win"}, {"ProgramFiles(x86)", "C:\\Program Files (x86)"}};
  const Environment env = m.env();
  EXPECT_EQ(check("d:\\win\\x", env), kSystem);
  EXPECT_EQ(check("C:\\Program Files (x86)\\A", env), kSystem);
  EXPECT_EQ(check("C:\\Windows", env), "ok");  // WINDIR unset
}

TEST(DataRootChecks, LinuxSystemFoldersAndRoot) {
  FakeMachine m;
  m.style = PathStyle::posix;
  // If WINDIR were read here, /home/w/novels below would be refused as a system folder.
  m.vars = {{"WINDIR", "/home"}};  // Windows variables are not read on Linux
  // /opt2 is not inside the system folder /opt, so a refusal here can come only from the rule
  // about the install folder.
  m.exe_folder = "/opt2/quillora/bin";
  m.existing = {"/home/w/one/project.sqlite"};
  const Environment env = m.env();
  struct Case {
    const char* path;
    std::string expected;
  };
  // Doubled slashes do not get round the rules: // is still the root and //etc/x is still in /etc.
  // The relative usr/local passes because this check does not demand an absolute path;
  // prepare_data_root refuses such paths itself.
  const Case cases[] = {
      {"/", kDiskRoot},          {"//", kDiskRoot},
      {"/usr", kSystem},         {"/usr/local/novels", kSystem},
      {"//etc/x", kSystem},      {"/lib64/x", kSystem},
      {"/libx32", kSystem},      {"/var/tmp/novels", kSystem},
      {"/opt", kSystem},         {"/proc/1", kSystem},
      {"/usrx", "ok"},           {"/home/w/novels", "ok"},
      {"usr/local", "ok"},       {"/home/w/../x", kParent},
      {"/opt2/quillora/bin", kInstall}, {"/opt2/quillora/bin/data", kInstall},
      {"/home/w/one", kProject}, {"/home/W/one", "ok"},  // letter case counts here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(check(c.path, env), c.expected);
  }
}

// Containment works on the text alone, and a folder counts as being within itself.
TEST(PathRules, Containment) {
  struct Case {
    const char* child;
    const char* base;
    PathStyle style;
    bool within;
  };
  const Case cases[] = {
      {"d:\\a\\b", "D:\\A\\", PathStyle::windows, true},
      {"d:\\a\\b", "d:/a", PathStyle::windows, true},
      {"d:\\a\\", "d:\\a", PathStyle::windows, true},
      {"d:\\a", "d:\\a\\", PathStyle::windows, false},
      {"d:\\ab", "d:\\a", PathStyle::windows, false},
      {"D:\\ÄÖ\\x", "d:\\äö", PathStyle::windows, true},  // Unicode lower-casing
      {"D:\\ΣΟΦΊΑ", "d:\\σοφία", PathStyle::windows, true},
      {"/home/u/x", "/home/u", PathStyle::posix, true},
      {"/home/u/x", "/home/u/", PathStyle::posix, true},
      {"/home/U/x", "/home/u", PathStyle::posix, false},
      {"/home/ux", "/home/u", PathStyle::posix, false},
      {"/home/u", "/home/u/", PathStyle::posix, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.child) + " in " + c.base);
    EXPECT_EQ(app::commands::path_is_within(c.child, c.base, c.style), c.within);
  }
}

TEST(PathRules, ExtendedPrefixAndJoins) {
  using app::commands::join_path;
  using app::commands::strip_extended_prefix;
  // The prefix is removed only where an ordinary path remains: a drive with a separator after it,
  // or a UNC share, which gets its two leading backslashes back. A volume name or a bare drive
  // would mean something else without the prefix, so both stay as they are.
  EXPECT_EQ(strip_extended_prefix("\\\\?\\D:\\Novels"), "D:\\Novels");
  EXPECT_EQ(strip_extended_prefix("\\\\?\\UNC\\server\\share\\x"), "\\\\server\\share\\x");
  EXPECT_EQ(strip_extended_prefix("\\\\?\\Volume{1}\\x"), "\\\\?\\Volume{1}\\x");
  EXPECT_EQ(strip_extended_prefix("\\\\?\\D:"), "\\\\?\\D:");
  EXPECT_EQ(strip_extended_prefix("/home/w"), "/home/w");

  // A separator is added only when the base does not end in one, and it is the style's own;
  // slashes already in the base are kept.
  EXPECT_EQ(join_path("D:\\", "Quillora", PathStyle::windows), "D:\\Quillora");
  EXPECT_EQ(join_path("D:\\x", "Quillora", PathStyle::windows), "D:\\x\\Quillora");
  EXPECT_EQ(join_path("D:/x/", "Quillora", PathStyle::windows), "D:/x/Quillora");
  // D: without a separator means the current folder on that drive. Inserting a backslash would
  // silently move the path to the root of the drive.
  EXPECT_EQ(join_path("D:", "Quillora", PathStyle::windows), "D:Quillora");
  EXPECT_EQ(join_path("/home/w", "Quillora", PathStyle::posix), "/home/w/Quillora");
  EXPECT_EQ(join_path("/", "Quillora", PathStyle::posix), "/Quillora");
}

// On Windows the order is an existing drive from D: on, then an existing Documents folder under
// USERPROFILE, then one under HOME. If none exists, the choice falls to USERPROFILE's Documents
// anyway, then HOME itself, the current folder and finally ".". Linux skips the drives and takes
// HOME's Documents if it exists, else HOME.
TEST(DefaultDataRoot, CandidateOrder) {
  struct Case {
    const char* name;
    PathStyle style;
    std::map<std::string, std::string> vars;
    std::set<std::string> existing;
    std::optional<std::string> cwd;
    const char* expected;
  };
  const Case cases[] = {
      {"first drive", PathStyle::windows, {{"USERPROFILE", "C:\\Users\\w"}}, {"D:\\", "C:\\Users\\w\\Documents"},
       "C:\\w", "D:\\Quillora\\Projects"},
      {"later drive", PathStyle::windows, {}, {"F:\\", "H:\\"}, std::nullopt, "F:\\Quillora\\Projects"},
      {"profile documents", PathStyle::windows, {{"USERPROFILE", "C:\\Users\\w"}, {"HOME", "C:\\h"}},
       {"C:\\Users\\w\\Documents", "C:\\h\\Documents"}, std::nullopt, "C:\\Users\\w\\Documents\\Quillora\\Projects"},
      {"home documents", PathStyle::windows, {{"USERPROFILE", "C:\\Users\\w"}, {"HOME", "C:\\h"}},
       {"C:\\h\\Documents"}, std::nullopt, "C:\\h\\Documents\\Quillora\\Projects"},
      {"profile documents missing", PathStyle::windows, {{"USERPROFILE", "C:\\Users\\w"}, {"HOME", "C:\\h"}}, {},
       std::nullopt, "C:\\Users\\w\\Documents\\Quillora\\Projects"},
      {"home itself", PathStyle::windows, {{"HOME", "C:\\h"}}, {}, "C:\\w", "C:\\h\\Quillora\\Projects"},
      {"current folder", PathStyle::windows, {}, {}, "C:\\w", "C:\\w\\Quillora\\Projects"},
      {"dot", PathStyle::windows, {}, {}, std::nullopt, ".\\Quillora\\Projects"},
      {"linux documents", PathStyle::posix, {{"HOME", "/home/w"}}, {"D:\\", "/home/w/Documents"}, "/x",
       "/home/w/Documents/Quillora/Projects"},
      {"linux home", PathStyle::posix, {{"HOME", "/home/w"}}, {"D:\\"}, "/x", "/home/w/Quillora/Projects"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine m;
    m.style = c.style;
    m.vars = c.vars;
    m.existing = c.existing;
    m.cwd = c.cwd;
    // This step only picks a path text. Creating the folder is left to get_default_projects_root,
    // tested on the real disk below.
    EXPECT_EQ(app::commands::default_root_candidate(m.env()), c.expected);
  }
}

TEST(DataRootOnDisk, PreparesCanonicalFolder) {
  TempDir tmp;
  stdfs::create_directories(tmp.path() / "real");
  stdfs::create_directory_symlink(tmp.path() / "real", tmp.path() / "link");
  auto root = app::commands::prepare_data_root((tmp.path() / "link" / "a" / "b").string());
  ASSERT_TRUE(root) << root.error();
  // The result names the real folder and not the link used to reach it. The temporary folder is
  // made canonical as well, since its own path might contain a link.
  EXPECT_EQ(*root, (stdfs::canonical(tmp.path()) / "real" / "a" / "b").string());
  EXPECT_TRUE(stdfs::is_directory(tmp.path() / "real" / "a" / "b"));
  // Preparing it again is no failure.
  EXPECT_EQ(app::commands::prepare_data_root((tmp.path() / "link" / "a" / "b").string()), root);
}

TEST(DataRootOnDisk, Failures) {
  TempDir tmp;
  // A plain file stands where a parent folder is needed, so creating "sub" below it fails with
  // ENOTDIR, error 20 on Linux.
  test_support::write_file(tmp.path() / "file", "x");
  test_support::write_file(tmp.path() / "single" / "project.json", "{}");
  EXPECT_EQ(app::commands::prepare_data_root((tmp.path() / "file" / "sub").string()).error(),
            "创建数据目录失败: Not a directory (os error 20)");
  EXPECT_EQ(app::commands::prepare_data_root((tmp.path() / "single").string()).error(), kProject);
  EXPECT_EQ(app::commands::prepare_data_root("").error(), kEmpty);
  // A folder name over the system's limit (255 bytes; 90 characters of
  // Chinese take 270): what was refused, and in which folder (the one
  // above it, made on the way).
  std::string long_name;
  for (int i = 0; i < 30; ++i) long_name += "长书名";
  // The refused name is in the middle of the path. The message therefore names the folder holding
  // it, not the last part of the path, which was never reached.
  EXPECT_EQ(app::commands::prepare_data_root((tmp.path() / "书库" / long_name / "小说").string()).error(),
            "创建数据目录失败: 名称超出系统长度限制（" + (tmp.path() / "书库").string() + "）：File name too long (os error 36)");
  // Resolving a path needs it to exist; unlike prepare_data_root, this function creates nothing.
  EXPECT_EQ(app::commands::canonical_path_text((tmp.path() / "missing").string()).error(),
            "无法解析路径: No such file or directory (os error 2)");
}

TEST(DataRootOnDisk, DefaultRootIsCreatedUnderHome) {
  TempDir tmp;
  // Copies, not the pointers from getenv, because changing the environment may invalidate those.
  std::optional<std::string> old_home, old_profile;
  if (const char* h = std::getenv("HOME")) old_home = h;
  if (const char* p = std::getenv("USERPROFILE")) old_profile = p;
  ::setenv("HOME", tmp.str().c_str(), 1);
  ::unsetenv("USERPROFILE");
  // The first call finds no Documents folder and settles under HOME. The second must switch to
  // Documents although the first has already created Quillora/Projects.
  auto without_documents = app::commands::get_default_projects_root();
  stdfs::create_directories(tmp.path() / "Documents");
  auto with_documents = app::commands::get_default_projects_root();
  // Put back before the first ASSERT: a failing ASSERT leaves the test at once, and later tests
  // would inherit a HOME that points to a deleted folder.
  if (old_home) ::setenv("HOME", old_home->c_str(), 1);
  if (old_profile) ::setenv("USERPROFILE", old_profile->c_str(), 1);

  const auto base = stdfs::canonical(tmp.path());
  ASSERT_TRUE(without_documents) << without_documents.error();
  EXPECT_EQ(*without_documents, (base / "Quillora" / "Projects").string());
  ASSERT_TRUE(with_documents) << with_documents.error();
  EXPECT_EQ(*with_documents, (base / "Documents" / "Quillora" / "Projects").string());
  EXPECT_TRUE(stdfs::is_directory(base / "Documents" / "Quillora" / "Projects"));
}

TEST(DataRootPaths, AsAWriterTypesThem) {
  FakeMachine m;
  m.style = PathStyle::posix;
  m.vars = {{"HOME", "/home/作者"}};
  const Environment env = m.env();
  struct Case {
    const char* given;
    const char* expanded;
    bool absolute;
  };
  // Only "~" alone or before a slash is expanded. Whether a path is absolute is judged after that,
  // so ~/小说 becomes acceptable while ~作者/小说 stays relative.
  const Case cases[] = {
      {"~", "/home/作者", true},
      {"~/小说", "/home/作者/小说", true},
      {"~作者/小说", "~作者/小说", false},  // another user's home is not looked up
      {"小说", "小说", false},
      {"./小说", "./小说", false},
      {"/srv/小说", "/srv/小说", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const std::string expanded = app::commands::expand_home(c.given, env);
    EXPECT_EQ(expanded, c.expanded);
    EXPECT_EQ(app::commands::is_absolute_path(expanded, PathStyle::posix), c.absolute);
  }
  m.vars.clear();
  // With no HOME to put in its place, the tilde stays in the path, which then counts as relative.
  EXPECT_EQ(app::commands::expand_home("~/小说", m.env()), "~/小说");
  EXPECT_TRUE(app::commands::is_absolute_path("D:\\小说", PathStyle::windows));
  EXPECT_TRUE(app::commands::is_absolute_path("\\\\server\\share", PathStyle::windows));
  // A drive letter without a separator depends on that drive's current folder, so it is not
  // absolute.
  EXPECT_FALSE(app::commands::is_absolute_path("D:小说", PathStyle::windows));
}

TEST(DataRootOnDisk, RelativeTildeAndLinkedPaths) {
  TempDir tmp;
  const std::string relative_refusal = app::commands::kRelativeRoot;
  // A relative path would end up wherever the program happened to be started. ~作者 belongs here
  // too, because expansion leaves it unchanged.
  for (const char* relative : {"小说", "./小说", "~作者"}) {
    SCOPED_TRACE(relative);
    EXPECT_EQ(app::commands::prepare_data_root(relative).error(), relative_refusal);
  }
  // The refusal must come before anything is created in the current folder.
  EXPECT_FALSE(stdfs::exists("小说"));

  std::optional<std::string> old_home;
  if (const char* h = std::getenv("HOME")) old_home = h;
  ::setenv("HOME", tmp.str().c_str(), 1);
  auto home_root = app::commands::prepare_data_root("~/小说");
  // The home folder itself is accepted, and the result is its canonical path, without a tilde.
  auto bare_home = app::commands::prepare_data_root("~");
  // Restored before the assertions, which may leave the test early.
  if (old_home) ::setenv("HOME", old_home->c_str(), 1);
  ASSERT_TRUE(home_root) << home_root.error();
  EXPECT_EQ(*home_root, (stdfs::canonical(tmp.path()) / "小说").string());
  ASSERT_TRUE(bare_home) << bare_home.error();
  EXPECT_EQ(*bare_home, stdfs::canonical(tmp.path()).string());

  // Links: into a system folder, to a project folder, to a plain folder.
  test_support::write_file(tmp.path() / "single" / "project.sqlite", "");
  stdfs::create_directories(tmp.path() / "plain");
  // The link's own path lies in the temporary folder, so a check of the typed text alone would let
  // it pass. The refusal below shows that the folder it leads to is judged as well.
  stdfs::create_directory_symlink("/etc", tmp.path() / "to-etc");
  stdfs::create_directory_symlink(tmp.path() / "single", tmp.path() / "to-single");
  stdfs::create_directory_symlink(tmp.path() / "plain", tmp.path() / "to-plain");
  EXPECT_EQ(app::commands::prepare_data_root((tmp.path() / "to-etc").string()).error(), kSystem);
  // The last part does not exist yet, so the link above it has to be resolved and judged before
  // the folder is created; otherwise 新建 would be made inside /etc.
  EXPECT_EQ(app::commands::prepare_data_root((tmp.path() / "to-etc" / "新建").string()).error(), kSystem);
  EXPECT_FALSE(stdfs::exists("/etc/新建"));
  // The marker file in the linked folder is empty: its presence decides, not its content.
  EXPECT_EQ(app::commands::prepare_data_root((tmp.path() / "to-single").string()).error(), kProject);
  auto plain = app::commands::prepare_data_root((tmp.path() / "to-plain" / "书").string());
  ASSERT_TRUE(plain) << plain.error();
  // A link to an ordinary folder is allowed, and the returned path goes through the folder's real
  // name.
  EXPECT_EQ(*plain, (stdfs::canonical(tmp.path()) / "plain" / "书").string());
}
