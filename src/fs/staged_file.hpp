#pragma once
// A new version of a file, written beside it under a fresh name that no one
// else can have opened (created exclusively), and swapped in with one
// rename once complete. Until then the old file stays as it was; a staged
// file that is never committed is removed. Whoever can write the folder
// could put another file under the staged name before the rename: the
// commit checks that the file it puts in place is the one written here.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "util/result.hpp"

namespace app::fs {

namespace stdfs = std::filesystem;

class StagedFile {
 public:
  // Creates the temporary file beside `target` with the given permissions.
  static Result<StagedFile> create(const stdfs::path& target, unsigned mode);

  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;
  StagedFile(const StagedFile&) = delete;
  ~StagedFile();

  Status write(std::span<const std::uint8_t> bytes);
  // Flushes the bytes to the disk and closes the file.
  Status sync();
  // Keeps the current target as `previous` (replacing an older one), then
  // renames the staged file over the target and flushes the folder. Needs
  // `sync` first. When the file under the staged name is no longer the one
  // written here, nothing is put in place (or the target is put back).
  Status commit(const stdfs::path& previous);

  const stdfs::path& path() const { return temp_; }

 private:
  StagedFile(stdfs::path target, stdfs::path temp, int fd, std::uint64_t device, std::uint64_t inode)
      : target_(std::move(target)), temp_(std::move(temp)), fd_(fd), device_(device), inode_(inode) {}
  bool names_written_file(const stdfs::path& p) const;
  stdfs::path target_;
  stdfs::path temp_;
  int fd_ = -1;
  std::uint64_t device_ = 0, inode_ = 0;  // the file written here
  bool done_ = false;  // committed, or handed to another object
};

}  // namespace app::fs
