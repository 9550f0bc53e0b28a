#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fs/file_io.hpp"
#include "fs/staged_file.hpp"
#include "support/ops_fixtures.hpp"
#include "support/store_fixtures.hpp"

using ops_test::entries;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
namespace stdfs = std::filesystem;

// A copy that fails half-way (here a read error; a full disk alike) must not
// leave a cut file where the backup or the restored project had a whole one.
TEST(CopyFileReplacing, AFailedCopyLeavesThePreviousFileWhole) {
  TempDir t;
  const stdfs::path target = t.path() / "project.sqlite";
  write_file(target, "the whole database");
  // A regular file whose first read fails with EIO.
  auto copied = app::fs::copy_file_replacing("/proc/self/mem", target);
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error(), "Input/output error (os error 5)");
  EXPECT_EQ(read_file(target), "the whole database");
  EXPECT_EQ(entries(t.path()), (std::vector<std::string>{"project.sqlite"}));  // no temporary file left
}

// A link planted where the temporary file of a replacing write goes is never
// written through: the write fails and what the link names stays as it was.
TEST(ReplacingWrites, NeverWriteThroughALinkAtTheTemporaryName) {
  struct Case {
    const char* name;
    const char* temporary;
    std::function<std::string(const stdfs::path& target)> replace;
  };
  const Case cases[] = {
      {"write", ".章.md.saving",
       [](const stdfs::path& target) {
         auto written = app::fs::write_file_replacing(target, "new");
         return written ? std::string("<written>") : written.error().cause;
       }},
      {"copy", ".章.md.copying",
       [](const stdfs::path& target) {
         write_file(target.parent_path().parent_path() / "source.md", "new");
         auto copied = app::fs::copy_file_replacing(target.parent_path().parent_path() / "source.md", target);
         return copied ? std::string("<copied>") : copied.error();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    const stdfs::path target = t.path() / "project" / "章.md";
    write_file(target, "old");
    write_file(t.path() / "outside.md", "outside");
    stdfs::create_symlink(t.path() / "outside.md", t.path() / "project" / c.temporary);
    EXPECT_EQ(c.replace(target), "Too many levels of symbolic links (os error 40)");
    EXPECT_EQ(read_file(t.path() / "outside.md"), "outside");
    EXPECT_EQ(read_file(target), "old");
  }
}

// Another process that can write the folder may put a file of its own under
// the staged name before the commit: that file is never put in place.
TEST(StagedFile, PutsInPlaceOnlyTheFileWrittenThroughIt) {
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped" : "as written");
    TempDir t;
    const stdfs::path target = t.path() / "quillora";
    write_file(target, "old");
    std::optional<app::Status> committed;
    {
      auto staged = app::fs::StagedFile::create(target, 0755);
      ASSERT_TRUE(staged) << staged.error();
      const std::string bytes = "verified";
      ASSERT_TRUE(staged->write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
      ASSERT_TRUE(staged->sync());
      if (swapped) {
        write_file(t.path() / "other", "other bytes");
        stdfs::rename(t.path() / "other", staged->path());
      }
      committed = staged->commit(t.path() / "quillora.previous");
    }
    EXPECT_EQ(committed->has_value(), !swapped);
    EXPECT_EQ(read_file(target), swapped ? "old" : "verified");
    const std::vector<std::string> left =
        swapped ? std::vector<std::string>{"quillora"} : std::vector<std::string>{"quillora", "quillora.previous"};
    EXPECT_EQ(entries(t.path()), left);
  }
}
