/*
 * Writes a new version of a file into an unnamed file in the target's folder, then renames it over
 * the target. The calls run in order: create, write as often as needed, sync, then commit, which
 * gives the file its temporary name and does the swap. The descriptor stays the one handle to the
 * written bytes, while the device and inode numbers taken at creation tell whether a name still
 * leads to them. A commit that fails before the rename leaves the temporary name for the
 * destructor to remove.
 */
#include "fs/staged_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include "fs/file_io.hpp"
#include "platform/os_error.hpp"

namespace app::fs {
namespace {

// No write permission for anyone until the file is in place.
constexpr unsigned kWhileStaged = 0500;

}  // namespace

Result<StagedFile> StagedFile::create(const stdfs::path& target, unsigned mode) {
  // A bare file name has an empty parent, which open would refuse, so "a.txt" is staged in ".". It
  // has to be the target's own folder, since linkat and rename cannot cross file systems.
  const stdfs::path folder = target.parent_path().empty() ? stdfs::path(".") : target.parent_path();
  // The mode binds later opens, not this descriptor, which can still write. Reading is needed too,
  // because `holds` reads the bytes back through it.
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kWhileStaged);
  if (fd < 0) return fail(platform::os_error_text(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return fail(platform::os_error_text(err));
  }
  return StagedFile(target, fd, mode, st.st_dev, st.st_ino);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      fd_(other.fd_),
      mode_(other.mode_),
      device_(other.device_),
      inode_(other.inode_),
      synced_(other.synced_),
      done_(other.done_) {
  // Without this both destructors would close the same descriptor number. The moved-from object
  // then also refuses write, sync and commit.
  other.fd_ = -1;
  other.done_ = true;
}

StagedFile::~StagedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!done_ && !temp_.empty()) ::unlink(temp_.c_str());
}

Status StagedFile::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0 || done_) return fail("the staged file is closed");
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(platform::os_error_text(errno));
    }
    // A write may take fewer bytes than offered: with 10 bytes and n = 4, the next round offers
    // the remaining 6.
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return {};
}

Status StagedFile::sync() {
  if (fd_ < 0 || done_) return fail("the staged file is closed");
  if (::fsync(fd_) != 0) return fail(platform::os_error_text(errno));
  synced_ = true;
  return {};
}

// lstat rather than stat, so that a symbolic link to the written file does not pass: rename would
// move the link itself.
bool StagedFile::names_written_file(const stdfs::path& p) const {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device_ && st.st_ino == inode_;
}

// An unnamed file gets a name through its descriptor's entry in /proc, as
// linkat's AT_EMPTY_PATH needs a privilege the program does not have. The
// name is fresh: a name that exists already is never taken over.
Status StagedFile::link_fresh_name() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  std::random_device random;
  // For the target "d/a.txt" a name looks like "d/.a.txt.update-0000002a".
  const std::string prefix = (target_.parent_path() / ("." + target_.filename().string() + ".update-")).string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[9];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    const std::string name = prefix + suffix;
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp_ = name;
      return {};
    }
    // Only a name already taken is worth another try with a new suffix.
    if (errno != EEXIST) return fail(platform::os_error_text(errno));
  }
  return fail(platform::os_error_text(EEXIST));
}

// The file's bytes, read back through the descriptor written with, are
// exactly `expected`.
bool StagedFile::holds(std::span<const std::uint8_t> expected) const {
  struct stat st;
  if (::fstat(fd_, &st) != 0 || static_cast<std::uint64_t>(st.st_size) != expected.size()) return false;
  if ((st.st_mode & 0222) != 0) return false;  // someone made it writable
  std::vector<std::uint8_t> chunk(1 << 20);
  std::size_t at = 0;
  while (at < expected.size()) {
    const ssize_t n = ::pread(fd_, chunk.data(), std::min(chunk.size(), expected.size() - at), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file became shorter after its size was taken.
    if (n <= 0) return false;
    if (std::memcmp(chunk.data(), expected.data() + at, static_cast<std::size_t>(n)) != 0) return false;
    at += static_cast<std::size_t>(n);
  }
  std::uint8_t more;
  // A read at the end must find nothing, or the file has grown since the size check.
  return ::pread(fd_, &more, 1, static_cast<off_t>(at)) == 0;
}

Status StagedFile::commit(const stdfs::path& previous, std::span<const std::uint8_t> expected) {
  if (fd_ < 0 || !synced_ || done_) return fail("the staged file is not ready");
  const std::string swapped = "the staged file was replaced by another file";
  const std::string changed = "the staged file holds other bytes than the ones checked";
  if (auto named = link_fresh_name(); !named) return named;
  if (!holds(expected)) return fail(changed);
  if (!names_written_file(temp_)) return fail(swapped);
  // link does not replace an existing name, so an older `previous` has to go first; ENOENT only
  // means there was none.
  if (::unlink(previous.c_str()) != 0 && errno != ENOENT) return fail(platform::os_error_text(errno));
  // A second name for the current file: the target never goes missing.
  const bool kept = ::link(target_.c_str(), previous.c_str()) == 0;
  // ENOENT here means there is no target yet, and the commit goes on without a previous version.
  if (!kept && errno != ENOENT) return fail(platform::os_error_text(errno));
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(platform::os_error_text(errno));
  // The temporary name is gone after the rename, so the destructor has nothing left to unlink.
  done_ = true;
  if (!names_written_file(target_)) {
    // Swapped between the check and the rename: the old file goes back.
    if (kept) (void)::rename(previous.c_str(), target_.c_str());
    else (void)::unlink(target_.c_str());
    (void)sync_folder(target_.parent_path());
    return fail(swapped);
  }
  // The mode changes after `sync`, so it needs a flush of its own. A failure from here on is
  // reported with the new file already in place.
  const int rc = ::fchmod(fd_, mode_) == 0 ? ::fsync(fd_) : -1;
  const int err = errno;
  ::close(fd_);
  fd_ = -1;
  if (rc != 0) return fail(platform::os_error_text(err));
  return sync_folder(target_.parent_path());
}

}  // namespace app::fs
