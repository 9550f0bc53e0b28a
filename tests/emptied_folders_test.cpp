/*
 * Builds small project trees on disk, passes the paths of files that a save has moved away to
 * remove_emptied_folders, and compares the whole tree afterwards with the expected listing. A
 * second folder beside the project stands for everything that links or ".." could lead to, and it
 * is compared in full too. The cases are plain data run by one test, so a new situation needs only
 * a new table entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fs/emptied_folders.hpp"
#include "support/store_fixtures.hpp"

using test_support::TempDir;
namespace stdfs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

// Every folder and file below `root`, as paths relative to it, sorted; links
// are listed, not entered.
std::vector<std::string> tree(const stdfs::path& root) {
  std::vector<std::string> out;
  // The iterator does not enter linked folders by default. is_symlink is asked first because
  // is_directory follows links and would mark a link to a folder with "/" instead of "@".
  for (auto it = stdfs::recursive_directory_iterator(root); it != stdfs::recursive_directory_iterator(); ++it)
    out.push_back(it->path().lexically_relative(root).string() + (it->is_symlink() ? "@" : it->is_directory() ? "/" : ""));
  // Directory order is unspecified, so the listing is sorted by bytes; the expected lists in the
  // table must be written in that same order.
  std::sort(out.begin(), out.end());
  return out;
}

struct Case {
  const char* what;
  // Builds the project folder (and anything beside it in `outside`) after the save moved its files.
  std::function<void(const stdfs::path& project, const stdfs::path& outside)> build;
  // Each entry is a file's old path split into its parts, from the project folder down, with the
  // file name last. The folders before that name are the candidates for removal; the file itself
  // is already gone.
  std::vector<Names> removed_files;
  // Complete listings in the form tree() gives, so a folder removed too many or too few fails the
  // case.
  std::vector<std::string> project_after;
  std::vector<std::string> outside_after;
};

const Case kCases[] = {
    {"a renamed unit's old folder goes; its volume, still holding the new one, stays",
     [](const stdfs::path& p, const stdfs::path&) {
       stdfs::create_directories(p / "manuscript/卷_1_卷/单元_1_旧");
       test_support::write_file(p / "manuscript/卷_1_卷/单元_2_旧/章_1_章.md", "正文");
     },
     {{"manuscript", "卷_1_卷", "单元_1_旧", "章_1_章.md"}},
     {"manuscript/", "manuscript/卷_1_卷/", "manuscript/卷_1_卷/单元_2_旧/", "manuscript/卷_1_卷/单元_2_旧/章_1_章.md"},
     {}},
    {"a renamed volume goes with its emptied unit folders, the base stays even when empty",
     [](const stdfs::path& p, const stdfs::path&) {
       // The volume is empty only once both of its units are gone, so removal has to work from the
       // inside outwards and still reach the volume after the second unit. The manuscript and
       // notes folders end up empty and remain.
       stdfs::create_directories(p / "manuscript/卷_1_旧/单元_1_甲");
       stdfs::create_directories(p / "manuscript/卷_1_旧/单元_2_乙");
       stdfs::create_directories(p / "notes/卷_1_旧");
     },
     {{"manuscript", "卷_1_旧", "单元_1_甲", "章_1_一.md"},
      {"manuscript", "卷_1_旧", "单元_2_乙", "章_1_二.md"},
      {"notes", "卷_1_旧", "笔记_1_记.md"}},
     {"manuscript/", "notes/"},
     {}},
    {"an old folder that still holds a file of the writer's stays, and so does its volume",
     [](const stdfs::path& p, const stdfs::path&) {
       test_support::write_file(p / "manuscript/卷_1_卷/单元_1_旧/手记.txt", "自己的");
       // The subfolder 子 is empty but is on no removed file's path. It therefore counts as
       // content, and 单元_3_空 stays because of it.
       stdfs::create_directories(p / "manuscript/卷_1_卷/单元_3_空/子");
     },
     {{"manuscript", "卷_1_卷", "单元_1_旧", "章_1_章.md"}, {"manuscript", "卷_1_卷", "单元_3_空", "章_1_章.md"}},
     {"manuscript/", "manuscript/卷_1_卷/", "manuscript/卷_1_卷/单元_1_旧/", "manuscript/卷_1_卷/单元_1_旧/手记.txt",
      "manuscript/卷_1_卷/单元_3_空/", "manuscript/卷_1_卷/单元_3_空/子/"},
     {}},
    {"a link on the way is not followed: the empty folders behind it stay",
     [](const stdfs::path& p, const stdfs::path& o) {
       stdfs::create_directories(o / "卷/单元_1_旧");
       stdfs::create_directories(p / "manuscript");
       // The link stands in the middle of the path. Followed, it would lead to the empty 单元_1_旧
       // outside the project, which must survive.
       stdfs::create_directory_symlink(o / "卷", p / "manuscript/卷_1_卷");
     },
     {{"manuscript", "卷_1_卷", "单元_1_旧", "章_1_章.md"}},
     {"manuscript/", "manuscript/卷_1_卷@"},
     {"卷/", "卷/单元_1_旧/"}},
    {"a link in the old folder's place stays, and the empty folder it names too",
     [](const stdfs::path& p, const stdfs::path& o) {
       stdfs::create_directories(o / "空");
       stdfs::create_directories(p / "manuscript/卷_1_卷");
       // Here the link is the last folder of the path. It must not be deleted as if it were an
       // empty folder, and since it remains, its volume is not empty either.
       stdfs::create_directory_symlink(o / "空", p / "manuscript/卷_1_卷/单元_1_旧");
     },
     {{"manuscript", "卷_1_卷", "单元_1_旧", "章_1_章.md"}},
     {"manuscript/", "manuscript/卷_1_卷/", "manuscript/卷_1_卷/单元_1_旧@"},
     {"空/"}},
    {"a base that is a link is not entered",
     [](const stdfs::path& p, const stdfs::path& o) {
       stdfs::create_directories(o / "卷_1_卷/单元_1_旧");
       stdfs::create_directories(p);
       // The whole manuscript folder is the link, so every step below it would already be outside
       // the project.
       stdfs::create_directory_symlink(o, p / "manuscript");
     },
     {{"manuscript", "卷_1_卷", "单元_1_旧", "章_1_章.md"}},
     {"manuscript@"},
     {"卷_1_卷/", "卷_1_卷/单元_1_旧/"}},
    {"folders outside the manuscript and note trees, or named by '..', are never touched",
     [](const stdfs::path& p, const stdfs::path& o) {
       // The paths with ".." would really arrive at empty folders: manuscript/../assets/空 is the
       // project's own, and manuscript/../../outside/空 is the one beside it. Were they resolved,
       // both would be removed.
       stdfs::create_directories(p / "assets/空");
       stdfs::create_directories(p / "manuscript");
       stdfs::create_directories(o / "空");
     },
     {{"assets", "空", "a.md"}, {"manuscript", "..", "assets", "空", "a.md"}, {"manuscript", "..", "..", "outside", "空", "a.md"}},
     {"assets/", "assets/空/", "manuscript/"},
     {"空/"}},
};

}  // namespace

TEST(RemoveEmptiedFolders, RemovesOnlyEmptyFoldersOfTheTreesWithoutFollowingLinks) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case, so that nothing left by one appears in the next listing.
    TempDir t;
    const stdfs::path project = t.path() / "project";
    // Must be a sibling of the project with this exact name, because one case spells it out as
    // "../../outside".
    const stdfs::path outside = t.path() / "outside";
    stdfs::create_directories(outside);
    c.build(project, outside);
    // The result is empty in the cases where folders are kept as well: leaving a filled folder or
    // a link alone is not reported.
    EXPECT_TRUE(app::fs::remove_emptied_folders(project.string(), c.removed_files).empty());
    EXPECT_EQ(tree(project), c.project_after);
    EXPECT_EQ(tree(outside), c.outside_after);
  }
}
