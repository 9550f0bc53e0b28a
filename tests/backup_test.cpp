/*
 * Tests for project backups: how they are named, made, pruned, listed and restored. Each test
 * builds a small project in a temporary folder, runs the command on it and then compares files,
 * folder listings, log records and exact error texts. Most backups are made at a given second, so
 * their folder names are known beforehand. Several tests place symbolic links to a second
 * temporary folder and check that nothing outside the project is copied, changed or deleted.
 * Tables of cases carry a trace label, so a failure names its row.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "commands/backup.hpp"
#include "commands/bodies.hpp"
#include "support/ops_fixtures.hpp"
#include "support/store_fixtures.hpp"

using app::Json;
using ops_test::entries;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
namespace stdfs = std::filesystem;

namespace {

constexpr std::int64_t kMarch14 = 1741941005;  // 2025-03-14 08:30:05 UTC

// A project folder with every kind of entry a backup looks at.
struct Project {
  TempDir tmp;
  // Must follow `tmp`, because members are initialised in declaration order and this one reads
  // tmp.path().
  stdfs::path dir = tmp.path() / "p";
  // assets and exports are here to show what a backup leaves out and a restore leaves alone. The
  // names in Chinese check that non-ASCII paths survive the copying.
  Project() {
    write_file(dir / "project.json", "{\"v\":1}");
    write_file(dir / "project.sqlite", "db-1");
    write_file(dir / "manuscript" / "卷" / "章.md", "正文");
    write_file(dir / "notes" / "笔记.md", "笔记");
    write_file(dir / "assets" / "cover.png", "png");
    write_file(dir / "exports" / "书.txt", "export");
    stdfs::create_directories(dir / "backups");
  }
  stdfs::path backup(const std::string& name) const { return dir / "backups" / name; }
  std::vector<std::string> backups() const { return entries(dir / "backups"); }
};

// The refusal of a link met inside a project folder, naming its place.
std::string kLinkRefusal(const std::string& entry) {
  return "项目文件夹中的“" + entry +
         "”是符号链接，为保护项目以外的文件，已拒绝通过它读写。请把它换成普通的文件或文件夹。";
}

std::string list_names(const Json& list) {
  std::string out;
  for (const auto& e : list) out += e["name"].get<std::string>() + "(" + e["type"].get<std::string>() + ") ";
  return out;
}

}  // namespace

// Names are in UTC. A time before 1970 is treated as second 0, leap days are covered for 2000 and
// 2024, and the last row shows the year growing to five digits.
TEST(BackupNames, FromTheClock) {
  struct Case {
    std::int64_t seconds;
    const char* rolling;
    const char* daily;
  };
  const Case cases[] = {
      {0, "backup_auto_19700101_000000", "backup_daily_19700101"},
      {-5, "backup_auto_19700101_000000", "backup_daily_19700101"},
      {kMarch14, "backup_auto_20250314_083005", "backup_daily_20250314"},
      {1709251199, "backup_auto_20240229_235959", "backup_daily_20240229"},
      {951825600, "backup_auto_20000229_120000", "backup_daily_20000229"},
      {4107542400, "backup_auto_21000301_000000", "backup_daily_21000301"},  // 2100 is no leap year
      {946684799, "backup_auto_19991231_235959", "backup_daily_19991231"},
      {253402300800, "backup_auto_100000101_000000", "backup_daily_100000101"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    auto names = app::commands::backup_names_at(c.seconds);
    EXPECT_EQ(names.rolling, c.rolling);
    EXPECT_EQ(names.daily, c.daily);
  }
}

// The time text is cut from the name by byte position, not parsed. A rolling name needs 12 + 15 =
// 27 bytes and a daily one 13 + 8 = 21; anything after that is ignored. In the rows with 中 a cut
// would fall inside the three-byte character, so the name itself comes back.
TEST(BackupNames, TimeTexts) {
  struct Case {
    const char* name;
    const char* time;
  };
  const Case cases[] = {
      {"backup_auto_20250314_083005", "2025-03-14 08:30:05 UTC"},
      {"backup_daily_20250314", "2025-03-14 UTC"},
      {"backup_auto_20250314_083005_extra", "2025-03-14 08:30:05 UTC"},
      {"backup_auto_abcdefghijklmno", "abcd-ef-gh jk:lm:no UTC"},  // pieces are not checked
      {"backup_auto_2025031_08300", "backup_auto_2025031_08300"},   // shorter than 27 bytes
      {"backup_auto_2025031中_083005", "backup_auto_2025031中_083005"},
      {"backup_daily_2025", "backup_daily_2025"},
      {"backup_daily_2025031中", "backup_daily_2025031中"},
      {"backup_daily_20250314x", "2025-03-14 UTC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::commands::backup_time_text(c.name), c.time);
  }
}

TEST(BackupProject, CopiesTheFourItemsIntoBothFolders) {
  Project p;
  // Must exist before the call, because records are dropped while no sink is attached.
  test_support::LogCapture log;
  ASSERT_TRUE(app::commands::backup_project_at(p.dir.string(), kMarch14));
  EXPECT_EQ(p.backups(), (std::vector<std::string>{"backup_auto_20250314_083005", "backup_daily_20250314"}));
  for (const auto& name : p.backups()) {
    SCOPED_TRACE(name);
    // The exact list also proves that assets, exports and the backups folder itself are not
    // copied.
    EXPECT_EQ(entries(p.backup(name)), (std::vector<std::string>{"manuscript", "notes", "project.json", "project.sqlite"}));
    EXPECT_EQ(read_file(p.backup(name) / "manuscript" / "卷" / "章.md"), "正文");
    EXPECT_EQ(read_file(p.backup(name) / "notes" / "笔记.md"), "笔记");
    EXPECT_EQ(read_file(p.backup(name) / "project.sqlite"), "db-1");
  }
  const char* target = "app_lib::commands::backup";
  EXPECT_TRUE(log.contains(target, "info", "开始对项目物理路径进行备份: " + p.dir.string()));
  EXPECT_TRUE(log.contains(target, "info", "自动滚动备份创建成功: backup_auto_20250314_083005"));
  EXPECT_TRUE(log.contains(target, "info", "每日历史备份更新成功: backup_daily_20250314"));
}

// A project without notes is no error, and the backups folder is created when needed.
TEST(BackupProject, ProjectWithoutNotesOrBackupsFolder) {
  Project p;
  stdfs::remove_all(p.dir / "notes");
  stdfs::remove_all(p.dir / "backups");
  ASSERT_TRUE(app::commands::backup_project(p.dir.string()));  // the real clock
  ASSERT_EQ(p.backups().size(), 2u);
  // Only the first name is looked at; the rolling folder sorts before the daily one because "auto"
  // precedes "daily".
  EXPECT_EQ(entries(p.backup(p.backups()[0])), (std::vector<std::string>{"manuscript", "project.json", "project.sqlite"}));
}

TEST(BackupProject, SameDayRefreshesTheDailyFolderInPlace) {
  Project p;
  ASSERT_TRUE(app::commands::backup_project_at(p.dir.string(), kMarch14));
  write_file(p.dir / "project.sqlite", "db-2");
  stdfs::remove(p.dir / "notes" / "笔记.md");
  // One hour later is still the same UTC day, so the rolling name changes to 093005 while the
  // daily name stays.
  ASSERT_TRUE(app::commands::backup_project_at(p.dir.string(), kMarch14 + 3600));
  EXPECT_EQ(p.backups(), (std::vector<std::string>{"backup_auto_20250314_083005", "backup_auto_20250314_093005",
                                                   "backup_daily_20250314"}));
  // The daily copy is written over the old one: changed files are replaced, but a file since
  // deleted from the project remains. The new rolling folder starts empty and so lacks it.
  EXPECT_EQ(read_file(p.backup("backup_daily_20250314") / "project.sqlite"), "db-2");
  EXPECT_EQ(read_file(p.backup("backup_daily_20250314") / "notes" / "笔记.md"), "笔记");  // stays
  EXPECT_FALSE(stdfs::exists(p.backup("backup_auto_20250314_093005") / "notes" / "笔记.md"));
}

// Pruning goes by name, not by file time: of the folders starting with backup_auto_, the 20
// greatest names stay.
TEST(BackupProject, KeepsTheTwentyGreatestRollingNames) {
  Project p;
  stdfs::create_directories(p.backup("backup_auto_x"));  // sorts after the digits: never pruned
  write_file(p.backup("backup_auto_00000000_000000"), "a file is no candidate");
  stdfs::create_directories(p.backup("backup_daily_19990101"));
  test_support::LogCapture log;
  // One second apart, so each run gets its own rolling folder.
  for (int i = 0; i < 19; ++i) ASSERT_TRUE(app::commands::backup_project_at(p.dir.string(), kMarch14 + i));
  // 19 rolling folders, the 3 entries made above and 1 daily folder give 23.
  EXPECT_EQ(p.backups().size(), 19u + 3 + 1);  // nothing pruned yet: 19 + backup_auto_x = 20
  // The twentieth run brings the candidates to 21 with backup_auto_x, so exactly one goes: the
  // smallest name, 083005.
  ASSERT_TRUE(app::commands::backup_project_at(p.dir.string(), kMarch14 + 19));
  EXPECT_TRUE(log.contains("app_lib::commands::backup", "info", "自动备份数超出 20，自动清理最老备份，需删除数: 1"));
  EXPECT_TRUE(log.contains("app_lib::commands::backup", "info", "已成功清理过期自动备份: " + p.backup("backup_auto_20250314_083005").string()));
  auto names = p.backups();
  // The 20 are 19 dated folders and backup_auto_x; the plain file shares the prefix and is left
  // out of the count.
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](auto& n) { return n.starts_with("backup_auto_") && n != "backup_auto_00000000_000000"; }), 20);
  EXPECT_FALSE(stdfs::exists(p.backup("backup_auto_20250314_083005")));
  EXPECT_TRUE(stdfs::exists(p.backup("backup_auto_20250314_083006")));
  EXPECT_TRUE(stdfs::exists(p.backup("backup_auto_x")));
  EXPECT_TRUE(stdfs::exists(p.backup("backup_auto_00000000_000000")));
  EXPECT_TRUE(stdfs::exists(p.backup("backup_daily_19990101")));
}

// Covers links in three places: inside the copied folders, in place of project.json, and among the
// rolling backups. A linked item is passed over and the backup still succeeds.
TEST(BackupProject, LinksAreNeitherCopiedNorFollowedWhenPruning) {
  Project p;
  TempDir outside;
  write_file(outside.path() / "secret.txt", "outside");
  write_file(outside.path() / "old" / "keep.txt", "keep");
  stdfs::create_symlink(outside.path() / "secret.txt", p.dir / "manuscript" / "link.md");
  stdfs::create_directory_symlink(outside.path(), p.dir / "notes" / "linked");
  stdfs::remove(p.dir / "project.json");
  stdfs::create_symlink(outside.path() / "secret.txt", p.dir / "project.json");
  // A rolling "backup" that is a link to a folder elsewhere: no backup of
  // the program's, so pruning leaves it, and what it names, alone.
  stdfs::create_directory_symlink(outside.path() / "old", p.backup("backup_auto_00000000_000000"));
  // Exactly 20 runs: were the link counted as a candidate, there would be 21 and pruning would
  // start. The first backup is still there to be looked at below.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(app::commands::backup_project_at(p.dir.string(), kMarch14 + i));

  const auto b = p.backup("backup_auto_20250314_083005");
  EXPECT_EQ(entries(b), (std::vector<std::string>{"manuscript", "notes", "project.sqlite"}));
  EXPECT_EQ(entries(b / "manuscript"), (std::vector<std::string>{"卷"}));
  EXPECT_EQ(entries(b / "notes"), (std::vector<std::string>{"笔记.md"}));
  EXPECT_TRUE(stdfs::is_symlink(p.backup("backup_auto_00000000_000000")));
  EXPECT_EQ(p.backups().size(), 22u);  // the link, 20 rolling backups and the daily one
  EXPECT_EQ(read_file(outside.path() / "old" / "keep.txt"), "keep");
}

// Each row spoils one place before the backup runs and expects the error to name the item that
// failed.
TEST(BackupProject, Failures) {
  struct Case {
    const char* name;
    std::function<void(const Project&)> prepare;
    std::string error;
  };
  // Declared before the table because the lambdas capture it by reference.
  const std::string rolling = "backup_auto_20250314_083005";
  const Case cases[] = {
      {"missing project", [](const Project& p) { stdfs::remove_all(p.dir); }, "项目目录不存在，取消备份"},
      {"backups is a dangling link",
       [](const Project& p) { stdfs::remove_all(p.dir / "backups"); stdfs::create_symlink(p.dir / "x", p.dir / "backups"); },
       kLinkRefusal("backups")},
      {"rolling folder is a dangling link",
       [&](const Project& p) { stdfs::create_symlink(p.dir / "x", p.backup(rolling)); },
       kLinkRefusal("backups/" + rolling)},
      {"rolling folder is a file", [&](const Project& p) { write_file(p.backup(rolling), ""); },
       "备份 project.json 失败: Not a directory (os error 20)"},
      {"folder where the database goes",
       [&](const Project& p) { stdfs::create_directories(p.backup(rolling) / "project.sqlite"); },
       "备份 project.sqlite 失败: Is a directory (os error 21)"},
      {"folder where a chapter goes",
       [&](const Project& p) { stdfs::create_directories(p.backup(rolling) / "manuscript" / "卷" / "章.md"); },
       "备份 manuscript 目录失败: Is a directory (os error 21)"},
      {"file where the notes go", [&](const Project& p) { write_file(p.backup(rolling) / "notes", ""); },
       "备份 notes 目录失败: Not a directory (os error 20)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    // Runs on a fresh project for each row, so one row's damage cannot reach the next.
    c.prepare(p);
    auto result = app::commands::backup_project_at(p.dir.string(), kMarch14);
    // An unexpected success ends the whole test here, since reading error() from a result that
    // holds a value is not allowed.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.error);
    // A failed rolling backup makes no daily backup.
    EXPECT_FALSE(stdfs::exists(p.backup("backup_daily_20250314")));
  }
}

// `backups`, or a backup folder in it, that is a link to a folder
// elsewhere: the backup is refused before it writes anything, pruning
// deletes nothing there, and neither listing nor restoring goes through it.
TEST(BackupProject, LinkedBackupFoldersAreRefused) {
  struct Case {
    const char* name;
    std::string link;  // below the project folder
  };
  const Case cases[] = {
      {"linked backups", "backups"},
      {"linked daily folder", "backups/backup_daily_20250314"},
      {"linked rolling folder", "backups/backup_auto_20250314_083005"},
      {"linked folder inside the daily folder", "backups/backup_daily_20250314/manuscript"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    TempDir outside;
    // Old rolling backups of another project, which pruning must not reach.
    for (int i = 0; i < 25; ++i) write_file(outside.path() / ("backup_auto_2000010" + std::to_string(i)) / "x", "x");
    // A snapshot of the outside folder, compared after the call to show that nothing there was
    // added, changed or removed.
    const auto tree = test_support::read_tree(outside.path());
    // Creating the folder and then removing it leaves its parents in place and the last name free,
    // which the link needs. For the deepest row this makes the daily folder but not its
    // manuscript.
    stdfs::create_directories(p.dir / c.link);
    stdfs::remove(p.dir / c.link);
    stdfs::create_directory_symlink(outside.path(), p.dir / c.link);

    auto result = app::commands::backup_project_at(p.dir.string(), kMarch14);
    ASSERT_FALSE(result);
    // The message names the link's own place below the project, so each row shows which level was
    // refused.
    EXPECT_EQ(result.error(), kLinkRefusal(c.link));
    // The 25 old folders are more than the 20 kept, so pruning through the link would show up
    // here.
    EXPECT_EQ(test_support::read_tree(outside.path()), tree);
    EXPECT_TRUE(stdfs::is_symlink(p.dir / c.link));
  }

  // Listing and restore through a linked `backups`: nothing listed, nothing
  // restored from the folder it names.
  Project p;
  TempDir outside;
  write_file(outside.path() / "backup_auto_20250101_000000" / "project.sqlite", "outside db");
  stdfs::remove_all(p.dir / "backups");
  stdfs::create_directory_symlink(outside.path(), p.dir / "backups");
  // Listing treats the linked folder as having no backups and succeeds with an empty list, while
  // restoring reports the link as an error.
  EXPECT_EQ(app::commands::list_project_backups(p.dir.string()).value(), Json::array());
  EXPECT_EQ(app::commands::restore_project_backup(p.dir.string(), "backup_auto_20250101_000000").error(),
            kLinkRefusal("backups"));
  // The outside backup holds a different database text, so this shows that none of it was copied
  // in.
  EXPECT_EQ(read_file(p.dir / "project.sqlite"), "db-1");

  // A link among the real backups is not listed.
  Project q;
  stdfs::create_directory_symlink(outside.path() / "backup_auto_20250101_000000", q.backup("backup_auto_20250101_000000"));
  EXPECT_EQ(app::commands::list_project_backups(q.dir.string()).value(), Json::array());
}

// The list is in descending byte order of names, so daily entries come before rolling ones. 中
// starts with byte E4, above any digit, which puts 2025中 ahead of 20250102. The folder "other" and
// the plain file are left out.
TEST(ListProjectBackups, OrderTypesAndTimes) {
  Project p;
  for (const char* name : {"backup_auto_20250101_000000", "backup_daily_20250102", "backup_auto_20250102_000000",
                           "backup_auto_x", "backup_daily_2025中", "other"}) {
    stdfs::create_directories(p.backup(name));
  }
  write_file(p.backup("backup_auto_20990101_000000"), "a file is no backup");
  auto list = app::commands::list_project_backups(p.dir.string());
  ASSERT_TRUE(list);
  // Comparing the compact text checks order, fields and values at once; members appear in key
  // order: name, time, type.
  EXPECT_EQ(app::dump_compact(*list),
            R"([{"name":"backup_daily_2025中","time":"backup_daily_2025中","type":"daily"},)"
            R"({"name":"backup_daily_20250102","time":"2025-01-02 UTC","type":"daily"},)"
            R"({"name":"backup_auto_x","time":"backup_auto_x","type":"auto"},)"
            R"({"name":"backup_auto_20250102_000000","time":"2025-01-02 00:00:00 UTC","type":"auto"},)"
            R"({"name":"backup_auto_20250101_000000","time":"2025-01-01 00:00:00 UTC","type":"auto"}])");

  // An empty project, a project that does not exist and a plain file named backups all give an
  // empty list rather than an error.
  TempDir empty;
  EXPECT_EQ(app::commands::list_project_backups(empty.str()).value(), Json::array());
  EXPECT_EQ(app::commands::list_project_backups((empty.path() / "missing").string()).value(), Json::array());
  write_file(empty.path() / "backups", "not a folder");
  EXPECT_EQ(app::commands::list_project_backups(empty.str()).value(), Json::array());
}

// A name must start with backup_auto_ or backup_daily_, underscore included. Slashes, dots, spaces
// and non-ASCII characters after that are refused, so a name cannot lead to another folder.
TEST(RestoreProjectBackup, RefusedNames) {
  Project p;
  // This folder exists so that the prefix with nothing after it can be shown to be an accepted
  // name.
  stdfs::create_directories(p.backup("backup_auto_"));
  for (const char* name : {"backup_auto_../x", "backup_daily_2025 01", "backup_x", "", "backup_auto", "backup_daily",
                           "backup_auto_中", "backup_auto_a/b", "backup_auto_.."}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(app::commands::restore_project_backup(p.dir.string(), name).error(), "非法备份名称，已拒绝恢复。");
  }
  // Passes the name check too, and fails only because there is no such folder.
  EXPECT_EQ(app::commands::restore_project_backup(p.dir.string(), "backup_daily_").error(), "备份文件夹不存在！");
  EXPECT_TRUE(app::commands::restore_project_backup(p.dir.string(), "backup_auto_"));  // an empty backup changes nothing
  EXPECT_EQ(read_file(p.dir / "project.sqlite"), "db-1");
}

// Four ways to fail after the name is accepted, each with its own text: a link leading out of
// backups, no such folder, a link to another backup, and no project at all.
TEST(RestoreProjectBackup, LocatingTheBackup) {
  Project p;
  TempDir outside;
  stdfs::create_directories(outside.path() / "backup_auto_1");
  // The target is a real folder with a backup-like name, so the refusal rests on where the path
  // leads, not on what is there.
  stdfs::create_directory_symlink(outside.path() / "backup_auto_1", p.backup("backup_auto_out"));
  stdfs::create_directories(p.backup("backup_auto_20250101_000000"));
  stdfs::create_directory_symlink(p.backup("backup_auto_20250101_000000"), p.backup("backup_auto_alias"));
  EXPECT_EQ(app::commands::restore_project_backup(p.dir.string(), "backup_auto_out").error(), "备份路径越界，已拒绝恢复。");
  EXPECT_EQ(app::commands::restore_project_backup(p.dir.string(), "backup_auto_missing").error(), "备份文件夹不存在！");
  // A link inside backups, even to another backup there, is not followed.
  EXPECT_EQ(app::commands::restore_project_backup(p.dir.string(), "backup_auto_alias").error(),
            kLinkRefusal("backups/backup_auto_alias"));
  EXPECT_EQ(app::commands::restore_project_backup((p.tmp.path() / "none").string(), "backup_auto_1").error(),
            "无法解析备份目录: No such file or directory (os error 2)");
}

// manuscript and notes are replaced as whole folders, single files only when the backup has them,
// and everything else in the project stays.
TEST(RestoreProjectBackup, CopiesBackWhatTheBackupHolds) {
  Project p;
  ASSERT_TRUE(app::commands::backup_project_at(p.dir.string(), kMarch14));
  const auto b = p.backup("backup_auto_20250314_083005");
  // Leaves the backup incomplete, so the newer project.json written next has to survive the
  // restore.
  stdfs::remove(b / "project.json");  // a backup without project.json
  write_file(p.dir / "project.json", "{\"v\":2}");
  write_file(p.dir / "project.sqlite", "db-2");
  write_file(p.dir / "manuscript" / "卷" / "章.md", "改过");
  // A chapter made after the backup; it must be gone afterwards, which tells replacing the folder
  // from merging into it.
  write_file(p.dir / "manuscript" / "新卷" / "新章.md", "新");
  write_file(p.dir / "notes" / "新笔记.md", "n");
  write_file(p.dir / "exports" / "书.txt", "export-2");
  // These belong to the database being replaced. SQLite could apply an old journal or write-ahead
  // log to the restored file, so a restore that replaces the database must remove them.
  for (const char* sidecar : {"project.sqlite-journal", "project.sqlite-wal", "project.sqlite-shm"}) {
    write_file(p.dir / sidecar, "stale");
  }
  test_support::LogCapture log;
  ASSERT_TRUE(app::commands::restore_project_backup(p.dir.string(), "backup_auto_20250314_083005"));

  EXPECT_EQ(read_file(p.dir / "project.json"), "{\"v\":2}");  // kept: the backup lacks it
  EXPECT_EQ(read_file(p.dir / "project.sqlite"), "db-1");
  EXPECT_EQ(entries(p.dir / "manuscript"), (std::vector<std::string>{"卷"}));
  EXPECT_EQ(read_file(p.dir / "manuscript" / "卷" / "章.md"), "正文");
  EXPECT_EQ(entries(p.dir / "notes"), (std::vector<std::string>{"笔记.md"}));
  EXPECT_EQ(read_file(p.dir / "exports" / "书.txt"), "export-2");
  // The full listing shows that the three side files are gone and that no temporary entry is left
  // behind.
  EXPECT_EQ(entries(p.dir), (std::vector<std::string>{"assets", "backups", "exports", "manuscript", "notes",
                                                      "project.json", "project.sqlite"}));
  EXPECT_TRUE(stdfs::exists(b / "manuscript" / "卷" / "章.md"));  // the backup is unchanged
  const char* target = "app_lib::commands::backup";
  EXPECT_TRUE(log.contains(target, "info", "正在从备份恢复项目: backup_auto_20250314_083005, 路径: " + p.dir.string()));
  EXPECT_TRUE(log.contains(target, "info", "已成功完成从备份 backup_auto_20250314_083005 的恢复！"));
}

// The counterpart of the test above: this backup has only an empty notes folder, so the current
// database keeps its write-ahead log, which may hold changes not yet in the main file.
TEST(RestoreProjectBackup, SidecarsStayWhenTheDatabaseIsNotRestored) {
  Project p;
  stdfs::create_directories(p.backup("backup_daily_20250101") / "notes");
  write_file(p.dir / "project.sqlite-wal", "current");
  ASSERT_TRUE(app::commands::restore_project_backup(p.dir.string(), "backup_daily_20250101"));
  EXPECT_EQ(read_file(p.dir / "project.sqlite-wal"), "current");
  // An empty folder in the backup still replaces the project's, so the note is removed.
  EXPECT_TRUE(stdfs::is_empty(p.dir / "notes"));
}

// Here the links stand where the restore writes. They are swapped for real files and folders,
// unlike links on the backup side, which are refused.
TEST(RestoreProjectBackup, ReplacesLinksInsteadOfWritingThroughThem) {
  Project p;
  ASSERT_TRUE(app::commands::backup_project_at(p.dir.string(), kMarch14));
  TempDir outside;
  write_file(outside.path() / "db", "outside db");
  write_file(outside.path() / "tree" / "a.md", "outside");
  // The old entries are removed first because creating a link fails when the name is taken.
  stdfs::remove(p.dir / "project.sqlite");
  stdfs::create_symlink(outside.path() / "db", p.dir / "project.sqlite");
  stdfs::remove_all(p.dir / "manuscript");
  stdfs::create_directory_symlink(outside.path() / "tree", p.dir / "manuscript");
  ASSERT_TRUE(app::commands::restore_project_backup(p.dir.string(), "backup_auto_20250314_083005"));
  // The two outside files keep their text, which shows that neither writing nor clearing went
  // through the links.
  EXPECT_EQ(read_file(outside.path() / "db"), "outside db");
  EXPECT_EQ(read_file(outside.path() / "tree" / "a.md"), "outside");
  EXPECT_FALSE(stdfs::is_symlink(p.dir / "project.sqlite"));
  EXPECT_EQ(read_file(p.dir / "project.sqlite"), "db-1");
  EXPECT_FALSE(stdfs::is_symlink(p.dir / "manuscript"));
  EXPECT_EQ(read_file(p.dir / "manuscript" / "卷" / "章.md"), "正文");
}

// The first two rows put a folder where a file must go in the project; the last two put a named
// pipe in the backup, which is neither file nor folder and cannot be copied.
TEST(RestoreProjectBackup, Failures) {
  struct Case {
    const char* name;
    std::function<void(const Project&, const stdfs::path& backup)> prepare;
    std::string error;
  };
  const Case cases[] = {
      {"folder where the database goes",
       [](const Project& p, const stdfs::path&) { stdfs::remove(p.dir / "project.sqlite"); stdfs::create_directories(p.dir / "project.sqlite"); },
       "还原 project.sqlite 失败: Is a directory (os error 21)"},
      {"folder where project.json goes",
       [](const Project& p, const stdfs::path&) { stdfs::remove(p.dir / "project.json"); stdfs::create_directories(p.dir / "project.json" / "x"); },
       "还原 project.json 失败: Is a directory (os error 21)"},
      {"named pipe in the backup's manuscript",
       [](const Project&, const stdfs::path& b) { ::mkfifo((b / "manuscript" / "pipe").c_str(), 0600); },
       "还原手稿目录失败: Invalid argument (os error 22)"},
      {"named pipe in the backup's notes",
       [](const Project&, const stdfs::path& b) { ::mkfifo((b / "notes" / "pipe").c_str(), 0600); },
       "还原笔记目录失败: Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    // The backup is made while the project is whole; only then does the row spoil the project or
    // the backup, so the error comes from the restore.
    ASSERT_TRUE(app::commands::backup_project_at(p.dir.string(), kMarch14));
    const auto b = p.backup("backup_auto_20250314_083005");
    c.prepare(p, b);
    auto result = app::commands::restore_project_backup(p.dir.string(), "backup_auto_20250314_083005");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.error);
  }
}
