#include "fs/leftover_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "fs/file_io.hpp"

namespace app::fs {
namespace {

// Deeper than any outline goes; a bound all the same.
constexpr int kMaxDepth = 64;

std::vector<std::string> entry_names(int folder_fd) {
  std::vector<std::string> names;
  int fd = ::dup(folder_fd);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// Every entry is looked at by name inside its open folder and never through
// a link: a folder is entered with O_NOFOLLOW, and unlinkat removes the name
// itself, whatever it became since it was looked at.
std::size_t tidy(int folder_fd, bool top, int depth) {
  std::size_t removed = 0;
  for (const std::string& name : entry_names(folder_fd)) {
    struct stat st;
    if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode)) {
      if (is_temporary_name(name) && ::unlinkat(folder_fd, name.c_str(), 0) == 0) ++removed;
    } else if (S_ISDIR(st.st_mode) && depth < kMaxDepth && !(top && (name == "backups" || name == "assets"))) {
      int sub = ::openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) continue;
      removed += tidy(sub, false, depth + 1);
      ::close(sub);
    }
  }
  return removed;
}

}  // namespace

std::size_t remove_leftover_temporaries(const std::filesystem::path& project_dir) {
  // The project folder itself is the writer's choice, link or not.
  int fd = ::open(project_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t removed = tidy(fd, true, 0);
  ::close(fd);
  return removed;
}

}  // namespace app::fs
