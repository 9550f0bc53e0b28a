#include "fs/emptied_folders.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "platform/os_error.hpp"

namespace app::fs {
namespace {

using Names = std::vector<std::string>;

bool plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A descriptor of the folder dir_path/names[0..count), opened one step at a
// time without following a link below dir_path; -1 when any step fails.
int open_folder(const std::string& dir_path, const Names& names, std::size_t count) {
  int fd = ::open(dir_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t k = 0; fd >= 0 && k < count; ++k) {
    const int next = ::openat(fd, names[k].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(fd);
    fd = next;
  }
  return fd;
}

}  // namespace

std::vector<FolderFailure> remove_emptied_folders(const std::string& dir_path,
                                                  const std::vector<Names>& removed_files) {
  // Every folder between the base and a removed file, longest path first.
  auto deeper_first = [](const Names& a, const Names& b) { return a.size() != b.size() ? a.size() > b.size() : a < b; };
  std::set<Names, decltype(deeper_first)> folders(deeper_first);
  for (const Names& file : removed_files) {
    if (file.size() < 3 || (file[0] != "manuscript" && file[0] != "notes")) continue;
    bool plain = true;
    for (const auto& name : file) plain = plain && plain_name(name);
    if (!plain) continue;
    for (std::size_t length = 2; length < file.size(); ++length) folders.insert(Names(file.begin(), file.begin() + length));
  }

  std::vector<FolderFailure> failures;
  for (const Names& folder : folders) {
    const int parent = open_folder(dir_path, folder, folder.size() - 1);
    if (parent < 0) continue;
    // AT_REMOVEDIR removes only an empty folder, and refuses a link in its place.
    const int rc = ::unlinkat(parent, folder.back().c_str(), AT_REMOVEDIR);
    const int error = errno;
    ::close(parent);
    if (rc == 0 || error == ENOTEMPTY || error == EEXIST || error == ENOENT || error == ENOTDIR) continue;
    stdfs::path path(dir_path);
    for (const auto& name : folder) path /= name;
    failures.push_back({path, platform::os_error_text(error)});
  }
  return failures;
}

}  // namespace app::fs
