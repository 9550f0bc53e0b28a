#include "commands/file_ops.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fs/file_io.hpp"
#include "platform/os_error.hpp"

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
  // Our own copy rather than std::filesystem::copy_file, which reports its
  // own invented errors (EINVAL for a folder in the way) instead of the
  // system's.
  // Non-blocking, so a named pipe in the tree is refused instead of waited on.
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return fail(platform::os_error_text(errno));
  struct stat st;
  if (::fstat(in, &st) != 0) {
    int err = errno;
    ::close(in);
    return fail(platform::os_error_text(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(in);
    return fail(platform::os_error_text(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
  }
  // A file the user made read-only stays as it is, as an in-place copy
  // would leave it.
  if (!is_link(to) && ::access(to.c_str(), F_OK) == 0 && ::access(to.c_str(), W_OK) != 0) {
    int err = errno;
    ::close(in);
    return fail(platform::os_error_text(err));
  }
  // The copy goes to a temporary file beside `to` and is renamed over it
  // once complete: a copy that fails half-way (a full disk, a read error)
  // leaves the file that was there whole. The rename also replaces a link
  // at `to` itself, never the file it names.
  const stdfs::path tmp = fs::temporary_beside(to, ".copying");
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, st.st_mode & 0777);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return fail(platform::os_error_text(err));
  }
  int err = 0;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) err = errno;
      break;
    }
    for (ssize_t done = 0; done < n && err == 0;) {
      ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno != EINTR) err = errno;
      if (w > 0) done += w;
    }
    if (err != 0) break;
  }
  ::close(in);
  if (::close(out) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), to.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return fail(platform::os_error_text(err));
  }
  return {};
}

Status remove_tree(const stdfs::path& path) {
  std::error_code ec;
  stdfs::remove_all(path, ec);
  if (ec) return fail(platform::os_error_text(ec));
  return {};
}

}  // namespace app::commands
