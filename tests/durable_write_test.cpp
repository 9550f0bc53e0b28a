#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "fs/file_io.hpp"
#include "fs/staged_file.hpp"
#include "support/store_fixtures.hpp"

using test_support::TempDir;
using test_support::write_file;
namespace stdfs = std::filesystem;

// This program's own fsync and rename stand in front of the system's: each
// call made while recording is noted, with the name of the file or folder,
// then made for real. What a power cut would leave cannot be seen here; the
// order of the calls that decide it can.
namespace {

bool recording = false;
std::vector<std::string> calls;
// Set: before a staged program is renamed into place, another file takes
// its name, as a process that can write the folder could do.
bool swap_staged_before_rename = false;

// A file without a name (one made unnamed, "#<inode> (deleted)") is noted
// as "<unnamed>".
std::string name_of(int fd) {
  char target[4096];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  if (n < 0) return "?";
  const std::string name = stdfs::path(std::string(target, static_cast<std::size_t>(n))).filename().string();
  return name.starts_with("#") && name.ends_with(" (deleted)") ? "<unnamed>" : name;
}

}  // namespace

extern "C" int fsync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  if (recording) calls.push_back("fsync " + name_of(fd));
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  if (swap_staged_before_rename && stdfs::path(from).filename().string().starts_with(".quillora.update-")) {
    swap_staged_before_rename = false;
    write_file(std::string(from) + ".other", "other bytes");
    real((std::string(from) + ".other").c_str(), from);
  }
  if (recording)
    calls.push_back("rename " + stdfs::path(from).filename().string() + " " + stdfs::path(to).filename().string());
  return real(from, to);
}

// A file that replaces another reaches the disk before its name does, and
// the folder holding the new name follows the rename.
TEST(DurableWrites, TheNewFileIsFlushedBeforeTheRenameAndTheFolderAfter) {
  TempDir t;
  const stdfs::path folder = t.path() / "卷";
  write_file(folder / "章.md", "old");
  write_file(t.path() / "source.md", "copied");
  struct Case {
    const char* name;
    std::function<bool()> replace;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"replacing write", [&] { return app::fs::write_file_replacing(folder / "章.md", "new").has_value(); },
       {"fsync .章.md.saving", "rename .章.md.saving 章.md", "fsync 卷"}},
      {"replacing copy", [&] { return app::fs::copy_file_replacing(t.path() / "source.md", folder / "章.md").has_value(); },
       {"fsync .章.md.copying", "rename .章.md.copying 章.md", "fsync 卷"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    recording = true;
    const bool replaced = c.replace();
    recording = false;
    EXPECT_TRUE(replaced);
    EXPECT_EQ(calls, c.expected);
  }
}

TEST(DurableWrites, AStagedProgramIsFlushedBeforeItIsPutInPlace) {
  TempDir t;
  write_file(t.path() / "quillora", "old");
  auto staged = app::fs::StagedFile::create(t.path() / "quillora", 0755);
  ASSERT_TRUE(staged);
  const std::string text = "new";
  const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  calls.clear();
  recording = true;
  ASSERT_TRUE(staged->write(bytes));
  ASSERT_TRUE(staged->sync());
  ASSERT_TRUE(staged->commit(t.path() / "quillora.previous", bytes));
  recording = false;
  const std::string staged_name = staged->path().filename().string();
  EXPECT_TRUE(staged_name.starts_with(".quillora.update-")) << staged_name;
  const std::string folder = t.path().filename().string();
  // The file is flushed again once it has its mode.
  EXPECT_EQ(calls, (std::vector<std::string>{"fsync <unnamed>", "rename " + staged_name + " quillora",
                                             "fsync <unnamed>", "fsync " + folder}));
}

// Another file put under the staged name right before the rename is never
// left in place: the program as it was comes back.
TEST(DurableWrites, AFileSwappedInUnderTheStagedNameIsNotInstalled) {
  TempDir t;
  write_file(t.path() / "quillora", "old");
  {
    auto staged = app::fs::StagedFile::create(t.path() / "quillora", 0755);
    ASSERT_TRUE(staged);
    const std::string text = "new";
    const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    ASSERT_TRUE(staged->write(bytes));
    ASSERT_TRUE(staged->sync());
    swap_staged_before_rename = true;
    auto committed = staged->commit(t.path() / "quillora.previous", bytes);
    swap_staged_before_rename = false;
    ASSERT_FALSE(committed);
    EXPECT_EQ(committed.error(), "the staged file was replaced by another file");
  }
  EXPECT_EQ(test_support::read_file(t.path() / "quillora"), "old");
}
