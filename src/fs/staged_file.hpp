#pragma once
// A new version of a file, made beside it and swapped in with one rename
// once complete; until then the old file stays as it was.
//
// Another process of the same user must not be able to change the bytes on
// their way in: a process that held the staged file open could write into
// it after it was checked, and even after it became the target. So the file
// has no name while it is written (an unnamed file of the folder) and no
// write permission for anyone until it is in place: no other process can
// find it, and none can open it for writing. It gets a name of its own only
// for the rename, and right before the rename its bytes are read back and
// compared with the bytes that must be put in place. Whoever can write the
// folder could still put another file under that name: the commit checks
// that the file it puts in place is the one written here.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "util/result.hpp"

namespace app::fs {

namespace stdfs = std::filesystem;

class StagedFile {
 public:
  // Creates the unnamed file in the folder of `target`; `mode` is the
  // target's mode once it is in place. Fails where the file system has no
  // unnamed files.
  static Result<StagedFile> create(const stdfs::path& target, unsigned mode);

  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;
  StagedFile(const StagedFile&) = delete;
  ~StagedFile();

  Status write(std::span<const std::uint8_t> bytes);
  // Flushes the bytes to the disk.
  Status sync();
  // Gives the file a fresh name beside the target, checks that it holds
  // exactly `expected`, keeps the current target as `previous` (replacing
  // an older one), renames the file over the target, gives it its mode and
  // flushes the folder. Needs `sync` first. When the file holds other bytes,
  // or the file under its name is no longer the one written here, nothing
  // is put in place (or the target is put back).
  Status commit(const stdfs::path& previous, std::span<const std::uint8_t> expected);

  // The name the file had for its rename; empty before `commit`.
  const stdfs::path& path() const { return temp_; }

 private:
  StagedFile(stdfs::path target, int fd, unsigned mode, std::uint64_t device, std::uint64_t inode)
      : target_(std::move(target)), fd_(fd), mode_(mode), device_(device), inode_(inode) {}
  bool names_written_file(const stdfs::path& p) const;
  Status link_fresh_name();
  bool holds(std::span<const std::uint8_t> expected) const;
  stdfs::path target_;
  stdfs::path temp_;
  int fd_ = -1;
  unsigned mode_ = 0;
  std::uint64_t device_ = 0, inode_ = 0;  // the file written here
  bool synced_ = false;
  bool done_ = false;  // committed, or handed to another object
};

}  // namespace app::fs
