#include "fs/staged_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "fs/file_io.hpp"
#include "platform/os_error.hpp"

namespace app::fs {

Result<StagedFile> StagedFile::create(const stdfs::path& target, unsigned mode) {
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);  // O_EXCL: a name nobody else holds
  if (fd < 0) return fail(platform::os_error_text(errno));
  struct stat st;
  if (::fchmod(fd, mode) != 0 || ::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(name.data());
    return fail(platform::os_error_text(err));
  }
  return StagedFile(target, stdfs::path(name.data()), fd, st.st_dev, st.st_ino);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      fd_(other.fd_),
      device_(other.device_),
      inode_(other.inode_),
      done_(other.done_) {
  other.fd_ = -1;
  other.done_ = true;
}

StagedFile::~StagedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!done_) ::unlink(temp_.c_str());
}

Status StagedFile::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return fail("the staged file is closed");
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(platform::os_error_text(errno));
    }
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return {};
}

Status StagedFile::sync() {
  if (fd_ < 0) return fail("the staged file is closed");
  // The file ends where the bytes written here end, whatever else was
  // written into it.
  const off_t end = ::lseek(fd_, 0, SEEK_CUR);
  int rc = end < 0 || ::ftruncate(fd_, end) != 0 ? -1 : ::fsync(fd_);
  int err = errno;
  ::close(fd_);
  fd_ = -1;
  if (rc != 0) return fail(platform::os_error_text(err));
  return {};
}

bool StagedFile::names_written_file(const stdfs::path& p) const {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device_ && st.st_ino == inode_;
}

Status StagedFile::commit(const stdfs::path& previous) {
  if (fd_ >= 0 || done_) return fail("the staged file is not ready");
  const std::string swapped = "the staged file was replaced by another file";
  if (!names_written_file(temp_)) return fail(swapped);
  if (::unlink(previous.c_str()) != 0 && errno != ENOENT) return fail(platform::os_error_text(errno));
  // A second name for the current file: the target never goes missing.
  const bool kept = ::link(target_.c_str(), previous.c_str()) == 0;
  if (!kept && errno != ENOENT) return fail(platform::os_error_text(errno));
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(platform::os_error_text(errno));
  done_ = true;
  if (!names_written_file(target_)) {
    // Swapped between the check and the rename: the old file goes back.
    if (kept) (void)::rename(previous.c_str(), target_.c_str());
    else (void)::unlink(target_.c_str());
    (void)sync_folder(target_.parent_path());
    return fail(swapped);
  }
  return sync_folder(target_.parent_path());
}

}  // namespace app::fs
