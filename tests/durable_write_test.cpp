#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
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

std::string name_of(int fd) {
  char target[4096];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  return n < 0 ? "?" : stdfs::path(std::string(target, static_cast<std::size_t>(n))).filename().string();
}

}  // namespace

extern "C" int fsync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  if (recording) calls.push_back("fsync " + name_of(fd));
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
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
  const std::string staged_name = staged->path().filename().string();
  const std::string bytes = "new";
  calls.clear();
  recording = true;
  ASSERT_TRUE(staged->write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
  ASSERT_TRUE(staged->sync());
  ASSERT_TRUE(staged->commit(t.path() / "quillora.previous"));
  recording = false;
  const std::string folder = t.path().filename().string();
  EXPECT_EQ(calls, (std::vector<std::string>{"fsync " + staged_name, "rename " + staged_name + " quillora",
                                             "fsync " + folder}));
}
