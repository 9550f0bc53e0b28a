/*
 * Runs the commands that name, reserve, create, copy and discard project folders on real
 * directories below a TempDir, and the folder dialogs on a chooser supplied by the test. A title
 * first becomes a free folder path; reserving or creating then takes that name on disk, which is
 * why a second call with the same title gets a number. Returned paths start from the resolved data
 * root, so expected paths are built with canonical_text. Error texts are compared in full, since
 * the command hands them back as they are.
 */
#include <gtest/gtest.h>

#include "commands/bodies.hpp"
#include "commands/project_folders.hpp"
#include "platform/folder_picker.hpp"
#include "support/ops_fixtures.hpp"
#include "support/store_fixtures.hpp"

using app::Json;
using ops_test::entries;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
namespace stdfs = std::filesystem;

namespace {

// In alphabetical order, because the list is compared element by element with what entries
// returns.
const std::vector<std::string> kFiveSubdirs = {"assets", "backups", "exports", "manuscript", "notes"};

// canonical throws when the path does not exist, so for a root that a command is to make, call
// this only after the command has run.
std::string canonical_text(const stdfs::path& p) { return stdfs::canonical(p).string(); }

}  // namespace

TEST(UniqueProjectDir, NamesFromTitles) {
  TempDir tmp;
  const std::string root = canonical_text(tmp.path());
  struct Case {
    const char* title;
    const char* name;
  };
  // Cleaning comes before trimming: in "\t书\n" the tab and the line break have already become low
  // lines and therefore stay, while the plain spaces around 长夜 are removed. If nothing is left
  // after that, the default name is used.
  const Case cases[] = {
      {"a/b:c", "a_b_c"},     {"  ", "未命名小说项目"}, {"", "未命名小说项目"},
      {" 长夜 ", "长夜"},     {"第1章:风起.云涌", "第1章_风起_云涌"}, {"\t书\n", "_书_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto dir = app::commands::unique_project_dir(tmp.str(), c.title);
    ASSERT_TRUE(dir) << dir.error();
    EXPECT_EQ(*dir, root + "/" + c.name);
    EXPECT_FALSE(stdfs::exists(*dir));  // only tested, never made
  }
}

// The bare name is tried first and numbering starts at 2. Whatever occupies a name takes it, be it
// a folder, a file or a link.
TEST(UniqueProjectDir, TakenNamesMoveToTheNextNumber) {
  TempDir tmp;
  const std::string root = canonical_text(tmp.path());
  stdfs::create_directory(tmp.path() / "X");
  stdfs::create_directory(tmp.path() / "X 2");
  EXPECT_EQ(app::commands::unique_project_dir(tmp.str(), "X"), root + "/X 3");
  write_file(tmp.path() / "F", "a file takes the name too");
  EXPECT_EQ(app::commands::unique_project_dir(tmp.str(), "F"), root + "/F 2");
  stdfs::create_symlink(tmp.path() / "nowhere", tmp.path() / "L");  // a dangling link is not free
  EXPECT_EQ(app::commands::unique_project_dir(tmp.str(), "L"), root + "/L 2");

  stdfs::create_directory(tmp.path() / "Y");
  // Y and Y 2 to Y 499 are taken now, so 500 is the last number tried. Once that exists too, the
  // search ends with an error instead of going on to 501.
  for (int n = 2; n <= 499; ++n) stdfs::create_directory(tmp.path() / ("Y " + std::to_string(n)));
  EXPECT_EQ(app::commands::unique_project_dir(tmp.str(), "Y"), root + "/Y 500");
  stdfs::create_directory(tmp.path() / "Y 500");
  EXPECT_EQ(app::commands::unique_project_dir(tmp.str(), "Y").error(), "无法生成唯一项目目录，请清理同名目录后重试。");
  // Data-root errors come first.
  EXPECT_EQ(app::commands::unique_project_dir("", "Y").error(), "数据目录不能为空。");
}

// A name that exists is left as it is, even when it is a file, so the call can be repeated on a
// folder that is partly filled. Nothing is undone after a failure.
TEST(ProjectSubdirs, MakesWhatIsMissingAndStopsAtTheFirstFailure) {
  TempDir tmp;
  write_file(tmp.path() / "assets", "a file of that name stays");
  ASSERT_TRUE(app::commands::create_project_subdirs(tmp.str()));
  EXPECT_EQ(entries(tmp.path()), kFiveSubdirs);
  EXPECT_EQ(read_file(tmp.path() / "assets"), "a file of that name stays");

  TempDir broken;
  // The link leads nowhere, so the name looks missing, yet it is taken and making the folder fails
  // with error 17.
  stdfs::create_symlink(broken.path() / "nowhere", broken.path() / "exports");
  EXPECT_EQ(app::commands::create_project_subdirs(broken.str()).error(),
            "创建项目子目录 'exports' 失败: File exists (os error 17)");
  EXPECT_TRUE(stdfs::is_directory(broken.path() / "assets"));  // made before the failure
  // The folders are not made in alphabetical order: assets comes before exports and backups after
  // it, so the stop at exports leaves backups out.
  EXPECT_FALSE(stdfs::exists(broken.path() / "backups"));
}

// The data root itself need not exist beforehand. The second call with the same title finds the
// first folder and moves on to the number 2.
TEST(ReserveProjectDirectory, HoldsExactlyTheFiveEmptySubfolders) {
  TempDir tmp;
  auto dir = app::commands::reserve_project_directory((tmp.path() / "root").string(), "新书");
  ASSERT_TRUE(dir) << dir.error();
  EXPECT_EQ(*dir, canonical_text(tmp.path() / "root") + "/新书");
  EXPECT_EQ(entries(*dir), kFiveSubdirs);
  for (const auto& sub : kFiveSubdirs) EXPECT_TRUE(stdfs::is_empty(stdfs::path(*dir) / sub));
  EXPECT_EQ(app::commands::reserve_project_directory((tmp.path() / "root").string(), "新书"), canonical_text(tmp.path() / "root") + "/新书 2");
}

// Deleting a whole tree is allowed only for a path that reserve_project_directory handed out in
// this run, and each reservation serves once.
TEST(DiscardReservedProjectDirectory, RemovesOnlyAFolderReservedInThisRun) {
  namespace cmd = app::commands;
  TempDir tmp;
  const std::string root = (tmp.path() / "root").string();
  auto reserved = cmd::reserve_project_directory(root, "导入中");
  ASSERT_TRUE(reserved) << reserved.error();
  // What a save wrote before the import failed, and a link to a folder outside.
  write_file(stdfs::path(*reserved) / "manuscript" / "第一章.md", "正文");
  write_file(tmp.path() / "outside" / "keep.md", "别处");
  // Deleting must remove this link itself and not go through it, or keep.md outside the project
  // would be lost.
  stdfs::create_symlink(tmp.path() / "outside", stdfs::path(*reserved) / "assets" / "link");
  // A project this run did not reserve, beside it.
  auto other = cmd::create_project_under_root(root, "旧书");
  ASSERT_TRUE(other) << other.error();
  const std::string other_dir = (*app::parse_json(*other))["dirPath"].get<std::string>();

  ASSERT_TRUE(cmd::discard_reserved_project_directory(*reserved));
  // symlink_status does not follow links, so even a dangling link left under this name would be
  // noticed.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(*reserved)));
  EXPECT_EQ(read_file(tmp.path() / "outside" / "keep.md"), "别处");

  // In order: a project that was created and not reserved, the folder discarded a moment ago, the
  // data root that holds both, and a folder outside the root. The second shows that a reservation
  // is used up by its discard.
  for (const std::string& refused : {other_dir, *reserved, root, (tmp.path() / "outside").string()}) {
    SCOPED_TRACE(refused);
    auto r = cmd::discard_reserved_project_directory(refused);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "只能删除本次运行中为导入新建的项目目录：" + refused);
  }
  EXPECT_TRUE(stdfs::exists(stdfs::path(other_dir) / "project.sqlite"));
  EXPECT_TRUE(stdfs::exists(tmp.path() / "outside" / "keep.md"));
}

// stateJson is a text inside the outer JSON, not a nested object, so a caller parses twice: first
// the answer, then the state in it.
TEST(CreateProjectUnderRoot, ReturnsFolderAndStateAsOneJsonText) {
  TempDir tmp;
  auto created = app::commands::create_project_under_root(tmp.str(), "风/起");
  ASSERT_TRUE(created) << created.error();
  const std::string dir = canonical_text(tmp.path()) + "/风_起";
  // The prefix pins the member order and the state's layout: indented by two spaces, with its line
  // breaks and quotes escaped once because it sits in a string.
  EXPECT_TRUE(created->starts_with("{\"dirPath\":\"" + dir + "\",\"stateJson\":\"{\\n  \\\"author\\\""));
  Json outer = *app::parse_json(*created);
  EXPECT_EQ(outer.size(), 2u);
  EXPECT_EQ(outer["dirPath"], dir);
  Json state = *app::parse_json(outer["stateJson"].get<std::string>());
  EXPECT_EQ(state["title"], "风/起");  // the title itself, not the folder name
  EXPECT_TRUE(stdfs::exists(stdfs::path(dir) / "project.sqlite"));
  // A failed creation leaves its folder taken, so the next one gets a number.
  EXPECT_EQ(app::commands::create_project_under_root(tmp.str(), "风/起").value().substr(0, 12 + dir.size() + 2),
            "{\"dirPath\":\"" + dir + " 2");
}

// A missing path and a plain file get the same error, as neither is a folder. An existing folder
// must also look like a project; in the next test a project.json is enough for that.
TEST(CopyProjectToRoot, RefusesWhatIsNotAProject) {
  TempDir tmp;
  write_file(tmp.path() / "file", "x");
  stdfs::create_directories(tmp.path() / "empty");
  struct Case {
    stdfs::path source;
    const char* error;
  };
  const Case cases[] = {
      {tmp.path() / "missing", "源项目目录不存在。"},
      {tmp.path() / "file", "源项目目录不存在。"},
      {tmp.path() / "empty", "源目录不像一个有效的小说项目目录。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.string());
    EXPECT_EQ(app::commands::copy_project_to_root(c.source.string(), (tmp.path() / "root").string(), "t").error(), c.error);
  }
  // The source is checked before anything is made, so a refused copy leaves no data root behind.
  EXPECT_FALSE(stdfs::exists(tmp.path() / "root"));
}

// A copy placed below its own source would become part of the tree being copied.
TEST(CopyProjectToRoot, RefusesATargetInsideTheSource) {
  TempDir tmp;
  write_file(tmp.path() / "p" / "project.json", "{}");
  EXPECT_EQ(app::commands::copy_project_to_root((tmp.path() / "p").string(), (tmp.path() / "p" / "library").string(), "t").error(),
            "目标数据目录不能位于当前项目目录内部。");
  EXPECT_FALSE(stdfs::exists(tmp.path() / "p" / "library" / "t"));
  // Through a link to the source too.
  stdfs::create_directory_symlink(tmp.path() / "p", tmp.path() / "alias");
  // As text, "p/lib2" does not lie below "alias". The refusal therefore needs both paths resolved
  // before they are compared.
  EXPECT_EQ(app::commands::copy_project_to_root((tmp.path() / "alias").string(), (tmp.path() / "p" / "lib2").string(), "t").error(),
            "目标数据目录不能位于当前项目目录内部。");
}

// Links are left out of a copy, both to files and to folders, so that nothing from outside the
// project gets in. Backups are copied like other content.
TEST(CopyProjectToRoot, CopiesAnIndependentProjectWithoutLinks) {
  TempDir tmp;
  const stdfs::path src = tmp.path() / "src";
  write_file(src / "project.json", "{\"id\":\"p\"}");
  write_file(src / "manuscript" / "卷" / "章.md", "正文");
  write_file(src / "backups" / "backup_daily_20250101" / "project.json", "old");
  write_file(tmp.path() / "outside" / "secret.txt", "outside the project");
  stdfs::create_symlink(tmp.path() / "outside" / "secret.txt", src / "manuscript" / "link.md");
  stdfs::create_directory_symlink(tmp.path() / "outside", src / "linked_dir");

  auto copy = app::commands::copy_project_to_root(src.string(), (tmp.path() / "root").string(), "副本");
  ASSERT_TRUE(copy) << copy.error();
  const stdfs::path dst(*copy);
  EXPECT_EQ(*copy, canonical_text(tmp.path() / "root") + "/副本");
  // The source has no assets, exports or notes; the copy gets them as a new project would.
  // linked_dir is missing because it was a link.
  EXPECT_EQ(entries(dst), (std::vector<std::string>{"assets", "backups", "exports", "manuscript", "notes", "project.json"}));
  EXPECT_EQ(entries(dst / "manuscript"), (std::vector<std::string>{"卷"}));
  EXPECT_EQ(read_file(dst / "manuscript" / "卷" / "章.md"), "正文");
  EXPECT_EQ(read_file(dst / "backups" / "backup_daily_20250101" / "project.json"), "old");

  // Changing the copy must not reach the source, so the files have to be real copies and not hard
  // links.
  write_file(dst / "manuscript" / "卷" / "章.md", "改过");
  EXPECT_EQ(read_file(src / "manuscript" / "卷" / "章.md"), "正文");
  EXPECT_EQ(entries(src), (std::vector<std::string>{"backups", "linked_dir", "manuscript", "project.json"}));
}

// Each step has its own opening words, followed by the system's reason and error number. "blocker"
// is a file, so making a folder below it fails with 20; a missing source fails at reading, and a
// folder in the place of a.txt fails at copying.
TEST(CopyProjectTree, FailureTexts) {
  TempDir tmp;
  write_file(tmp.path() / "src" / "a.txt", "x");
  write_file(tmp.path() / "blocker", "x");
  EXPECT_EQ(app::commands::copy_project_tree((tmp.path() / "src").string(), (tmp.path() / "blocker" / "dst").string()).error(),
            "创建目标目录失败: Not a directory (os error 20)");
  EXPECT_EQ(app::commands::copy_project_tree((tmp.path() / "missing").string(), (tmp.path() / "dst").string()).error(),
            "读取源目录失败: No such file or directory (os error 2)");
  stdfs::create_directories(tmp.path() / "dst2" / "a.txt");  // a folder where the file goes
  EXPECT_EQ(app::commands::copy_project_tree((tmp.path() / "src").string(), (tmp.path() / "dst2").string()).error(),
            "复制文件失败: Is a directory (os error 21)");
}

TEST(FolderPickers, StartFolderLogAndResult) {
  std::vector<std::optional<std::string>> starts;
  std::optional<std::string> answer = "/home/w/\xff书";
  // The chooser takes the place of the real dialog. It records the start folder it was given and
  // returns whatever answer holds at that moment; both variables are captured by reference.
  app::platform::set_folder_chooser([&](const std::optional<std::string>& start) -> app::Result<std::optional<std::string>> {
    starts.push_back(start);
    return answer;
  });
  test_support::LogCapture log;
  // The byte \xff is not valid UTF-8 and comes back as U+FFFD, three bytes long, so the result can
  // be passed on as text.
  EXPECT_EQ(app::commands::select_directory().value(), "/home/w/\xEF\xBF\xBD书");
  answer.reset();  // cancelled
  EXPECT_EQ(app::commands::select_directory_at("   ").value(), std::nullopt);
  EXPECT_EQ(app::commands::select_directory_at(" /home/w ").value(), std::nullopt);
  // Removes the chooser before the locals it refers to go out of scope, and lets the next test
  // reach the built-in one.
  app::platform::set_folder_chooser(nullptr);

  // A start folder of blanks counts as none, but " /home/w " is passed on with its spaces. The log
  // lines below show the text as given in both cases.
  EXPECT_EQ(starts, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt, " /home/w "}));
  const char* target = "app_lib::commands::project";
  EXPECT_TRUE(log.contains(target, "info", "正在唤起文件夹选择对话框"));
  EXPECT_TRUE(log.contains(target, "info", "正在唤起文件夹选择对话框，默认目录:    "));
  EXPECT_TRUE(log.contains(target, "info", "正在唤起文件夹选择对话框，默认目录:  /home/w "));
}

// A cancelled dialog is a value without a path, while a missing display is an error, so the page
// can tell them apart. This runs on the built-in chooser, and both variables are removed because
// either one can name a display.
TEST(FolderPickers, NoDisplayIsAnErrorNotACancel) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(app::commands::select_directory().error(), "无法唤起文件夹选择对话框：没有可用的图形界面");
}
