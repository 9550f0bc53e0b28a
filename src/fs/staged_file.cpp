#include "fs/staged_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <vector>

#include "platform/os_error.hpp"

namespace app::fs {
namespace {

Status sync_folder(const stdfs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(platform::os_error_text(errno));
  int rc = ::fsync(fd);
  int err = errno;
  ::close(fd);
  if (rc != 0) return fail(platform::os_error_text(err));
  return {};
}

}  // namespace

Result<StagedFile> StagedFile::create(const stdfs::path& target, unsigned mode) {
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);  // O_EXCL: a name nobody else holds
  if (fd < 0) return fail(platform::os_error_text(errno));
  if (::fchmod(fd, mode) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(name.data());
    return fail(platform::os_error_text(err));
  }
  return StagedFile(target, stdfs::path(name.data()), fd);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::move(other.temp_)), fd_(other.fd_), done_(other.done_) {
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
  int rc = ::fsync(fd_);
  int err = errno;
  ::close(fd_);
  fd_ = -1;
  if (rc != 0) return fail(platform::os_error_text(err));
  return {};
}

Status StagedFile::read_back(const std::function<void(std::span<const std::uint8_t>)>& chunk) const {
  int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return fail(platform::os_error_text(errno));
  std::vector<std::uint8_t> buffer(1 << 16);
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      return fail(platform::os_error_text(err));
    }
    if (n == 0) break;
    chunk(std::span(buffer.data(), static_cast<size_t>(n)));
  }
  ::close(fd);
  return {};
}

Status StagedFile::commit(const stdfs::path& previous) {
  if (fd_ >= 0 || done_) return fail("the staged file is not ready");
  if (::unlink(previous.c_str()) != 0 && errno != ENOENT) return fail(platform::os_error_text(errno));
  // A second name for the current file: the target never goes missing.
  if (::link(target_.c_str(), previous.c_str()) != 0 && errno != ENOENT) return fail(platform::os_error_text(errno));
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(platform::os_error_text(errno));
  done_ = true;
  return sync_folder(target_.parent_path());
}

}  // namespace app::fs
