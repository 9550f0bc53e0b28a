#include "commands/file_ops.hpp"

#include <sys/stat.h>

#include "fs/os_error.hpp"

namespace app::commands {

bool is_folder(const stdfs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_link(const stdfs::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool entry_exists(const stdfs::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

Status copy_file_replacing(const stdfs::path& from, const stdfs::path& to) {
  std::error_code ec;
  if (is_link(to)) {
    stdfs::remove(to, ec);
    if (ec) return fail(fs::os_error_cause(ec));
  }
  stdfs::copy_file(from, to, stdfs::copy_options::overwrite_existing, ec);
  if (ec) return fail(fs::os_error_cause(ec));
  return {};
}

Status remove_tree(const stdfs::path& path) {
  std::error_code ec;
  stdfs::remove_all(path, ec);
  if (ec) return fail(fs::os_error_cause(ec));
  return {};
}

}  // namespace app::commands
