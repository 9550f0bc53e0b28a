// A save onto a disk that is full, or that may not be written, says so and
// names the folder: the project folder for a full disk, the folder that
// refused for a refused write; once space is back the same save writes the
// project whole. The disks are small tmpfs mounts made for each case in a
// mount namespace of this process alone, so nothing stays mounted after it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "commands/bodies.hpp"
#include "commands/project_changes.hpp"
#include "support/store_fixtures.hpp"
#include "util/json.hpp"

using app::Json;
using test_support::read_file;
using test_support::TempDir;
namespace cmd = app::commands;
namespace stdfs = std::filesystem;

namespace {

// Mounts a tmpfs of `size` at `at`; the reason when the system refuses.
std::string mount_tmpfs(const stdfs::path& at, const char* size, unsigned long flags = 0) {
  stdfs::create_directories(at);
  const std::string options = std::string("size=") + size;
  if (::mount("tmpfs", at.c_str(), "tmpfs", flags, options.c_str()) != 0) return std::strerror(errno);
  return {};
}

// Fills the file system of `folder` up to its last byte with one file.
void fill(const stdfs::path& filler) {
  int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const std::string block(4096, 'x');
  for (;;) {
    ssize_t n = ::write(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      EXPECT_EQ(errno, ENOSPC);
      break;
    }
    if (n == 0) break;
  }
  ::close(fd);
}

// A chapter in a volume and its text.
Json state_with(const std::string& text, const char* updated) {
  Json state = *app::parse_json(R"({
    "id": "p", "title": "书", "updatedAt": "T0",
    "binder": [
      {"id": "v", "parentId": null, "type": "volume", "title": "第一卷", "sortOrder": 1},
      {"id": "c", "parentId": "v", "type": "chapter", "title": "第一章", "sortOrder": 1}
    ],
    "documents": [{"id": "d", "binderItemId": "c", "content": "", "updatedAt": "E"}]
  })");
  state["updatedAt"] = updated;
  state["documents"][0]["content"] = text;
  return state;
}

stdfs::path chapter_path(const stdfs::path& dir) { return dir / "manuscript" / "卷_1_第一卷" / "章_1_第一章.md"; }

class DiskFull : public ::testing::Test {
 protected:
  void SetUp() override {
    // A mount namespace of this test's own: its mounts end with it.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      GTEST_SKIP() << "no mount namespace of its own (" << std::strerror(errno)
                   << "): the full-disk cases did not run; they need root";
    if (auto refused = mount_tmpfs(disk_.path(), "4m"); !refused.empty())
      GTEST_SKIP() << "a tmpfs cannot be mounted here (" << refused << "): the full-disk cases did not run";
  }

  TempDir disk_;
};

enum class Save { kWhole, kChanges };

// Sends `next` after `base` (already saved) as the page would: the whole
// state, or only the changed document.
app::Status save(Save kind, const std::string& dir, const Json& base, const Json& next) {
  if (kind == Save::kWhole) return cmd::save_project(dir, app::dump_compact(next));
  Json changes = {{"base", {{"id", base["id"]}, {"updatedAt", base["updatedAt"]}}},
                  {"set", {{"updatedAt", next["updatedAt"]}}},
                  {"unset", Json::array()},
                  {"lists", {{"documents", next["documents"]}}}};
  auto applied = cmd::save_project_changes(dir, app::dump_compact(changes));
  if (!applied) return std::unexpected(applied.error());
  if (!*applied) return std::unexpected(std::string("the change set was not applied"));
  return {};
}

struct Case {
  const char* name;
  Save kind;
  // Whether only the chapter's folder is on the failing disk (the database
  // is then written and the chapter file is not), else the whole project.
  bool chapter_disk;
  enum Fault { kFull, kReadOnly } fault;
  // What the failure's text begins with, and the sentence before the folder.
  const char* prefix;
  const char* sentence;
};

TEST_F(DiskFull, ASaveNamesAFullDiskOrARefusedWriteWithTheFolderAndSucceedsOnceItIsMended) {
  const Case cases[] = {
      {"whole save, disk full", Save::kWhole, false, Case::kFull, "", "磁盘空间不足"},
      {"change set, disk full", Save::kChanges, false, Case::kFull, "", "磁盘空间不足"},
      {"whole save, chapter folder full", Save::kWhole, true, Case::kFull, "保存手稿章节文件失败: ", "磁盘空间不足"},
      {"change set, chapter folder full", Save::kChanges, true, Case::kFull, "保存手稿章节文件失败: ", "磁盘空间不足"},
      {"whole save, chapter folder read-only", Save::kWhole, true, Case::kReadOnly, "创建物理手稿章节文件失败: ",
       "没有写入权限"},
      {"change set, chapter folder read-only", Save::kChanges, true, Case::kReadOnly, "创建物理手稿章节文件失败: ",
       "没有写入权限"},
  };
  // More than the full disk, or a page of the chapter's full folder, can take.
  std::string text;
  while (text.size() < 300000) text += "北风卷地白草折，胡天八月即飞雪。";

  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const stdfs::path dir = disk_.path() / ("书" + std::to_string(++n));
    const stdfs::path broken = c.chapter_disk ? chapter_path(dir).parent_path() : disk_.path();
    stdfs::create_directories(dir);
    if (c.chapter_disk) {
      ASSERT_EQ(mount_tmpfs(broken, "1m"), "");
    }
    const Json base = state_with("旧文", "T1");
    ASSERT_TRUE(cmd::save_project(dir.string(), app::dump_compact(base)).has_value());

    if (c.fault == Case::kFull) {
      fill(broken / "filler");
    } else {
      ASSERT_EQ(::mount(nullptr, broken.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=1m"), 0);
    }
    const Json next = state_with(text, "T2");
    auto failed = save(c.kind, dir.string(), base, next);
    ASSERT_FALSE(failed.has_value());
    const std::string& error = failed.error();
    EXPECT_TRUE(error.starts_with(c.prefix)) << error;
    const stdfs::path named = c.fault == Case::kReadOnly ? broken : dir;
    EXPECT_NE(error.find(std::string(c.sentence) + "（" + named.string() + "）："), std::string::npos) << error;
    EXPECT_EQ(read_file(chapter_path(dir)), "旧文");
    // The failed write left nothing beside the chapter: no temporary or empty file.
    std::vector<std::string> left;
    for (const auto& entry : stdfs::directory_iterator(chapter_path(dir).parent_path()))
      if (entry.path().filename() != "filler") left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{chapter_path(dir).filename().string()});

    // Mended: the page sends the whole state again (the folder's state is
    // unknown after a failure), and it is written.
    if (c.fault == Case::kFull) {
      stdfs::remove(broken / "filler");
    } else {
      ASSERT_EQ(::mount(nullptr, broken.c_str(), nullptr, MS_REMOUNT, "size=1m"), 0);
    }
    auto saved = cmd::save_project(dir.string(), app::dump_compact(next));
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(read_file(chapter_path(dir)), text);
    if (c.chapter_disk) {
      ASSERT_EQ(::umount2(broken.c_str(), MNT_DETACH), 0);
    }
    stdfs::remove_all(dir);
  }
}

}  // namespace
