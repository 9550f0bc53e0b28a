#include "commands/file_ops.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app::commands {

std::string os_cause(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

std::string os_cause(const std::error_code& ec) { return os_cause(ec.value()); }

bool path_exists(const stdfs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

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

FsStatus create_dir_all(const stdfs::path& path) {
  std::error_code ec;
  stdfs::create_directories(path, ec);
  if (ec) return std::unexpected(os_cause(ec));
  return {};
}

FsStatus copy_file_replacing(const stdfs::path& from, const stdfs::path& to) {
  std::error_code ec;
  if (is_link(to)) {
    stdfs::remove(to, ec);
    if (ec) return std::unexpected(os_cause(ec));
  }
  stdfs::copy_file(from, to, stdfs::copy_options::overwrite_existing, ec);
  if (ec) return std::unexpected(os_cause(ec));
  return {};
}

FsStatus remove_tree(const stdfs::path& path) {
  std::error_code ec;
  stdfs::remove_all(path, ec);
  if (ec) return std::unexpected(os_cause(ec));
  return {};
}

namespace {

FsStatus write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_cause(errno));
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

std::expected<void, WriteFailure> write_file_replacing(const stdfs::path& path, std::string_view content) {
  // A folder in the file's place fails as creating it would.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return std::unexpected(WriteFailure{true, os_cause(EISDIR)});
  }
  stdfs::path temp = path.parent_path() / ("." + path.filename().string() + ".tmp");
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return std::unexpected(WriteFailure{true, os_cause(errno)});
  auto written = write_all(fd, content);
  if (written && ::fsync(fd) != 0) written = std::unexpected(os_cause(errno));
  if (::close(fd) != 0 && written) written = std::unexpected(os_cause(errno));
  if (written && ::rename(temp.c_str(), path.c_str()) != 0) written = std::unexpected(os_cause(errno));
  if (!written) {
    ::unlink(temp.c_str());
    return std::unexpected(WriteFailure{false, written.error()});
  }
  return {};
}

}  // namespace app::commands
