#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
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

namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The descriptors of this process whose file has no name: the staged file.
std::vector<std::string> unnamed_files() {
  std::vector<std::string> found;
  for (const auto& entry : stdfs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = stdfs::read_symlink(entry.path(), ec).string();
    if (!ec && target.ends_with("(deleted)") && target.find("/#") != std::string::npos)
      found.push_back(entry.path().string());
  }
  return found;
}

}  // namespace

// While it is written the staged file has no name in the folder, so no
// other process can open it there; one that reaches it anyway (through
// this process's descriptors in /proc, as root can) and changes its bytes
// gets nothing put in place: the commit compares the file with the bytes
// it must hold.
TEST(StagedFile, PutsInPlaceOnlyTheBytesItMustHold) {
  const std::string verified = "verified";
  struct Case {
    const char* name;
    std::function<void()> meddle;
    std::string expected;
    bool installs;
  };
  const Case cases[] = {
      {"as written", [] {}, verified, true},
      {"other bytes expected", [] {}, "verifieD", false},
      {"bytes appended from outside",
       [] {
         ASSERT_EQ(unnamed_files().size(), 1u);
         std::ofstream(unnamed_files()[0], std::ios::binary | std::ios::app) << "+extra";
       },
       verified, false},
      {"bytes overwritten from outside",
       [] {
         ASSERT_EQ(unnamed_files().size(), 1u);
         std::ofstream(unnamed_files()[0], std::ios::binary | std::ios::in | std::ios::out) << "VERIFIED";
       },
       verified, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    const stdfs::path target = t.path() / "quillora";
    write_file(target, "old");
    std::optional<app::Status> committed;
    {
      auto staged = app::fs::StagedFile::create(target, 0755);
      ASSERT_TRUE(staged) << staged.error();
      EXPECT_EQ(entries(t.path()), std::vector<std::string>{"quillora"});
      ASSERT_TRUE(staged->write(bytes_of(verified)));
      ASSERT_TRUE(staged->sync());
      EXPECT_EQ(entries(t.path()), std::vector<std::string>{"quillora"});
      c.meddle();
      committed = staged->commit(t.path() / "quillora.previous", bytes_of(c.expected));
    }
    EXPECT_EQ(committed->has_value(), c.installs);
    EXPECT_EQ(read_file(target), c.installs ? verified : "old");
    const std::vector<std::string> left =
        c.installs ? std::vector<std::string>{"quillora", "quillora.previous"} : std::vector<std::string>{"quillora"};
    EXPECT_EQ(entries(t.path()), left);
    if (c.installs) {
      EXPECT_EQ(stdfs::status(target).permissions() & stdfs::perms::all, static_cast<stdfs::perms>(0755));
    }
  }
}
