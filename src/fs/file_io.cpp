#include "fs/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fs/file_ops.hpp"
#include "platform/os_error.hpp"
#include "util/utf8.hpp"

namespace app::fs {
namespace {

// Writes all of `bytes` to `fd`; errno on failure, 0 on success.
int write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Reads the whole open file; errno on failure, 0 on success. The buffer
// grows without being zero-filled first.
int read_all(int fd, std::size_t size_hint, std::string& out) {
  out.clear();
  std::size_t used = 0;
  int err = 0;
  for (std::size_t want = size_hint + 1;; want = out.size() * 2 + 4096) {
    out.resize_and_overwrite(want, [&](char* buf, std::size_t cap) {
      while (used < cap) {
        ssize_t n = ::read(fd, buf + used, cap - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
      }
      return used;
    });
    if (err != 0 || used < want) return err;  // end of file (or an error) before the buffer filled
  }
}

// Copies what is left to read of `in` to `out`; errno on failure, 0 on
// success.
int copy_bytes(int in, int out) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (int err = write_all(out, std::string_view(buffer, static_cast<std::size_t>(n))); err != 0) return err;
  }
}

// A file the user made read-only stays as it is, as an in-place write would
// leave it: the failure when `p` (or what a link there names) exists and
// may not be written.
std::optional<WriteFailure> read_only_refusal(const stdfs::path& p) {
  if (::access(p.c_str(), F_OK) != 0 || ::access(p.c_str(), W_OK) == 0) return std::nullopt;
  const int err = errno;
  return WriteFailure{WriteFailure::kCreate, platform::os_error_text(err), err};
}

std::unexpected<WriteFailure> write_failure(WriteFailure::Stage stage, int error_number) {
  return std::unexpected(WriteFailure{stage, platform::os_error_text(error_number), error_number});
}

// Flushes a folder's entries; 0 or the errno of the failure.
int sync_folder_entries(const stdfs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // Some file systems cannot sync a folder at all; their renames are as
  // durable as they get.
  return err == EINVAL || err == ENOTSUP ? 0 : err;
}

// The one way a file is replaced: `fill` writes the new content to a
// temporary file beside `p` (returning 0, or the errno of its failure), which
// is then renamed over `p`. An interrupted or failed write leaves the
// previous file whole; the rename replaces a link at `p` itself, and the
// temporary file is never opened through a link.
// Whether a replaced file is flushed to the disk, with its folder, before
// the write returns.
enum class Flush { kEach, kLater };

template <class Fill>
std::expected<void, WriteFailure> replace_file(const stdfs::path& p, std::string_view suffix, mode_t mode,
                                               Flush flush, Fill&& fill) {
  const stdfs::path tmp = temporary_beside(p, suffix);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return write_failure(WriteFailure::kCreate, errno);
  int err = fill(fd);
  // The bytes reach the disk before the name does: after a power cut the
  // name holds the old file or the whole new one, never an empty file.
  if (err == 0 && flush == Flush::kEach && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return write_failure(WriteFailure::kWrite, err);
  }
  if (::rename(tmp.c_str(), p.c_str()) != 0) {
    err = errno;
    ::unlink(tmp.c_str());
    return write_failure(WriteFailure::kCreate, err);
  }
  if (flush == Flush::kLater) return {};
  if (int synced = sync_folder_entries(p.parent_path().empty() ? stdfs::path(".") : p.parent_path()); synced != 0)
    return write_failure(WriteFailure::kWrite, synced);
  return {};
}

}  // namespace

Status sync_folder(const stdfs::path& folder) {
  if (int err = sync_folder_entries(folder); err != 0) return fail(platform::os_error_text(err));
  return {};
}

std::expected<void, OsFailure> create_folders(const stdfs::path& dir) {
  std::error_code ec;
  stdfs::create_directories(dir, ec);
  if (ec) return std::unexpected(OsFailure{ec.value(), platform::os_error_text(ec)});
  return {};
}

Status create_dir_all(const stdfs::path& dir) {
  if (auto made = create_folders(dir); !made) return fail(made.error().cause);
  return {};
}

std::expected<void, OsFailure> ensure_parent_dir(const stdfs::path& p) {
  stdfs::path parent = p.parent_path();
  if (parent.empty() || path_metadata_readable(parent)) return {};
  return create_folders(parent);
}

TextRead read_text_file(const stdfs::path& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return {ReadOutcome::kMissing, {}};
  if (!S_ISREG(st.st_mode)) return {ReadOutcome::kFailed, {}};
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {ReadOutcome::kFailed, {}};
  std::string text;
  int err = read_all(fd, static_cast<std::size_t>(st.st_size), text);
  ::close(fd);
  if (!is_valid_utf8(text)) return {ReadOutcome::kFailed, {}};
  // Valid UTF-8 up to an input error: the text read so far is kept.
  if (err != 0) return {ReadOutcome::kFailed, std::move(text)};
  return {ReadOutcome::kText, std::move(text)};
}

Result<std::string> read_file_bytes(const stdfs::path& p) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(platform::os_error_text(errno));
  struct stat st;
  std::size_t hint = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  std::string bytes;
  int err = read_all(fd, hint, bytes);
  ::close(fd);
  if (err != 0) return fail(platform::os_error_text(err));
  return bytes;
}

bool file_holds_bytes(const stdfs::path& p, std::string_view bytes) {
  int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) == bytes.size();
  char buf[65536];
  for (std::size_t at = 0; same && at < bytes.size();) {
    ssize_t n = ::read(fd, buf, std::min(sizeof buf, bytes.size() - at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || std::memcmp(buf, bytes.data() + at, static_cast<std::size_t>(n)) != 0) same = false;
    else at += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return same;
}

stdfs::path temporary_beside(const stdfs::path& p, std::string_view suffix) {
  std::string name = "." + p.filename().string() + std::string(suffix);
  if (name.size() > kMaxNameBytes) name = "." + std::string(suffix.substr(suffix.starts_with('.') ? 1 : 0));
  return p.parent_path() / name;
}

bool is_temporary_name(std::string_view name) {
  return name.starts_with('.') && (name.ends_with(kSavingSuffix) || name.ends_with(kCopyingSuffix));
}

std::expected<void, WriteFailure> write_file_replacing(const stdfs::path& p, std::string_view bytes) {
  if (auto refused = read_only_refusal(p)) return std::unexpected(std::move(*refused));
  return replace_file(p, kSavingSuffix, 0666, Flush::kEach, [bytes](int fd) { return write_all(fd, bytes); });
}

namespace {

Status copy_file(const stdfs::path& from, const stdfs::path& to, Flush flush) {
  // Our own copy rather than std::filesystem::copy_file, which reports its
  // own invented errors (EINVAL for a folder in the way) instead of the
  // system's. Non-blocking, so a named pipe in the tree is refused instead
  // of waited on.
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (in < 0) return fail(platform::os_error_text(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{in};
  struct stat st;
  if (::fstat(in, &st) != 0) return fail(platform::os_error_text(errno));
  if (!S_ISREG(st.st_mode)) return fail(platform::os_error_text(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
  // The rename replaces a link at `to` itself, so only a file there can
  // refuse the copy.
  if (!is_link(to)) {
    if (auto refused = read_only_refusal(to)) return fail(std::move(refused->cause));
  }
  auto copied = replace_file(to, kCopyingSuffix, st.st_mode & 0777, flush, [in](int out) { return copy_bytes(in, out); });
  if (!copied) return fail(std::move(copied.error().cause));
  return {};
}

// Fills a tree file by file, each flushed later with the whole tree.
std::expected<void, TreeCopyFailure> copy_tree_unflushed(const stdfs::path& from, const stdfs::path& to);

}  // namespace

Status copy_file_replacing(const stdfs::path& from, const stdfs::path& to) { return copy_file(from, to, Flush::kEach); }

// A tree of hundreds of chapters is flushed to the disk in one call at the
// end rather than file by file and folder by folder, which took seconds.
std::expected<void, TreeCopyFailure> copy_tree(const stdfs::path& from, const stdfs::path& to) {
  auto copied = copy_tree_unflushed(from, to);
  if (!copied) return copied;
  int fd = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int err = fd < 0 ? errno : (::syncfs(fd) == 0 ? 0 : errno);
  if (fd >= 0) ::close(fd);
  if (err != 0) return std::unexpected(TreeCopyFailure{TreeCopyFailure::kCopyFile, platform::os_error_text(err)});
  return {};
}

namespace {

std::expected<void, TreeCopyFailure> copy_tree_unflushed(const stdfs::path& from, const stdfs::path& to) {
  auto failed = [](TreeCopyFailure::Stage stage, std::string cause) {
    return std::unexpected(TreeCopyFailure{stage, std::move(cause)});
  };
  if (is_link(to)) {
    if (auto removed = remove_tree(to); !removed) return failed(TreeCopyFailure::kMakeFolder, removed.error());
  }
  if (auto made = create_dir_all(to); !made) return failed(TreeCopyFailure::kMakeFolder, made.error());
  std::error_code ec;
  stdfs::directory_iterator it(from, ec);
  if (ec) return failed(TreeCopyFailure::kOpenFolder, platform::os_error_text(ec));
  for (; it != stdfs::directory_iterator(); it.increment(ec)) {
    if (ec) return failed(TreeCopyFailure::kReadEntry, platform::os_error_text(ec));
    stdfs::file_status status = it->symlink_status(ec);
    if (ec) return failed(TreeCopyFailure::kReadEntry, platform::os_error_text(ec));
    if (stdfs::is_symlink(status)) continue;
    const stdfs::path target = to / it->path().filename();
    if (stdfs::is_directory(status)) {
      if (auto copied = copy_tree_unflushed(it->path(), target); !copied) return copied;
    } else if (auto copied = copy_file(it->path(), target, Flush::kLater); !copied) {
      return failed(TreeCopyFailure::kCopyFile, copied.error());
    }
  }
  if (ec) return failed(TreeCopyFailure::kReadEntry, platform::os_error_text(ec));
  return {};
}

}  // namespace

Result<stdfs::path> write_file_beside(const stdfs::path& p, std::string_view suffix, std::string_view bytes) {
  for (int n = 1; n < 1000; ++n) {
    stdfs::path aside = p;
    aside += std::string(suffix) + (n == 1 ? "" : "-" + std::to_string(n));
    int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return fail(platform::os_error_text(errno));
    }
    int err = write_all(fd, bytes);
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
      ::unlink(aside.c_str());
      return fail(platform::os_error_text(err));
    }
    return aside;
  }
  return fail(platform::os_error_text(EEXIST));
}

}  // namespace app::fs
