// A load or a whole save of a project folder removes the temporary files a
// killed write left in it: this program's own names only, never through a
// link, and never in the backups or the writer's assets.
#include <gtest/gtest.h>

#include <functional>

#include "app/dispatcher.hpp"
#include "commands/bodies.hpp"
#include "fs/file_io.hpp"
#include "support/store_fixtures.hpp"

using app::Json;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
namespace cmd = app::commands;
namespace stdfs = std::filesystem;

namespace {

const char* const kState = R"({
  "id": "p", "title": "书", "updatedAt": "T1", "selectedItemId": "c1",
  "binder": [{"id": "c1", "parentId": null, "type": "chapter", "title": "第一章", "sortOrder": 1}],
  "documents": [{"id": "d1", "binderItemId": "c1", "content": "正文"}]
})";

struct Planted {
  const char* path;  // inside the project folder
  bool removed;
};

// What a kill leaves (a chapter's, project.json's, a long title's and a
// copy's temporary file), beside names that only look alike.
const Planted kPlanted[] = {
    {"manuscript/.章_1_第一章.md.saving", true},
    {".project.json.saving", true},
    {"manuscript/.saving", true},
    {"exports/.书.txt.copying", true},
    {"manuscript/章_1_第一章.md.saving", false},  // not hidden: not a name of ours
    {"manuscript/.章_1_第一章.md.saving.keep", false},
    {".hidden", false},
    {"backups/auto_1/manuscript/.章_1_第一章.md.saving", false},
    {"assets/.图.png.saving", false},
};

void plant(const stdfs::path& dir) {
  for (const Planted& p : kPlanted) {
    stdfs::create_directories((dir / p.path).parent_path());
    write_file(dir / p.path, "half written");
  }
}

void expect_tidied(const stdfs::path& dir) {
  for (const Planted& p : kPlanted) EXPECT_EQ(stdfs::exists(dir / p.path), !p.removed) << p.path;
}

}  // namespace

TEST(LeftoverTemporaryFiles, ALoadOrAWholeSaveRemovesThemAndNothingElse) {
  const std::function<bool(const std::string&)> ways[] = {
      [](const std::string& dir) {
        bool loaded = false;
        app::Reply reply{[&](const Json&) { loaded = true; }, [](const std::string&) {}};
        return app::dispatch_command("load_project", {{"dirPath", dir}}, reply) && loaded;
      },
      [](const std::string& dir) { return cmd::save_project(dir, kState).has_value(); },
  };
  for (const auto& way : ways) {
    TempDir t;
    const stdfs::path dir = t.path() / "书";
    stdfs::create_directory(dir);
    ASSERT_TRUE(cmd::save_project(dir.string(), kState).has_value());
    plant(dir);
    ASSERT_TRUE(way(dir.string()));
    expect_tidied(dir);
    EXPECT_EQ(read_file(dir / "manuscript" / "章_1_第一章.md"), "正文");
  }
}

TEST(LeftoverTemporaryFiles, NeverThroughALink) {
  TempDir t, outside;
  const stdfs::path dir = t.path() / "书";
  stdfs::create_directory(dir);
  ASSERT_TRUE(cmd::save_project(dir.string(), kState).has_value());
  // A link with a temporary file's name, to a file elsewhere; a linked
  // folder holding such a name.
  write_file(outside.path() / "target", "not ours");
  write_file(outside.path() / ".别处.md.saving", "not ours either");
  stdfs::create_symlink(outside.path() / "target", dir / "manuscript" / ".链接.md.saving");
  stdfs::create_directory_symlink(outside.path(), dir / "manuscript" / "linked");

  app::Reply reply{[](const Json&) {}, [](const std::string&) {}};
  ASSERT_TRUE(app::dispatch_command("load_project", {{"dirPath", dir.string()}}, reply));
  EXPECT_TRUE(stdfs::is_symlink(dir / "manuscript" / ".链接.md.saving"));
  EXPECT_EQ(read_file(outside.path() / "target"), "not ours");
  EXPECT_EQ(read_file(outside.path() / ".别处.md.saving"), "not ours either");
}

TEST(LeftoverTemporaryFiles, TheNamesAreThoseAReplacingWriteUses) {
  for (const char* suffix : {app::fs::kSavingSuffix.data(), app::fs::kCopyingSuffix.data()}) {
    EXPECT_TRUE(app::fs::is_temporary_name(app::fs::temporary_beside("a/章.md", suffix).filename().string()));
    EXPECT_TRUE(app::fs::is_temporary_name(
        app::fs::temporary_beside("a/" + std::string(250, 'x') + ".md", suffix).filename().string()));
  }
  EXPECT_FALSE(app::fs::is_temporary_name("章.md"));
  EXPECT_FALSE(app::fs::is_temporary_name("章.md.saving"));
}
