#pragma once
// File-system steps shared by the project operations. Each failure comes
// back as its cause: the system's message and " (os error N)"; the caller
// puts its own fixed text in front. None of them writes through, or deletes
// what is behind, a symbolic link.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace app::commands {

namespace stdfs = std::filesystem;

// A failure's cause text, e.g. "No such file or directory (os error 2)".
std::string os_cause(int error_number);
std::string os_cause(const std::error_code& ec);

// The cause of a step, empty on success.
using FsStatus = std::expected<void, std::string>;

// Whether the metadata of `path` can be read, following links.
bool path_exists(const stdfs::path& path);
// Whether `path` is a folder, following links.
bool is_folder(const stdfs::path& path);
// Whether `path` itself is a symbolic link.
bool is_link(const stdfs::path& path);
// Whether any entry, a dangling link included, has this name.
bool entry_exists(const stdfs::path& path);

// Creates the folder and every missing parent; an existing folder is fine.
FsStatus create_dir_all(const stdfs::path& path);

// Copies a file to `to`, replacing a file there. A link at `to` is removed
// first, so the copy never lands in the file the link names.
FsStatus copy_file_replacing(const stdfs::path& from, const stdfs::path& to);

// Removes `path` with everything below it. A link is removed itself; what it
// names is left alone.
FsStatus remove_tree(const stdfs::path& path);

// Writes `content` to a temporary file beside `path` and renames it over
// `path`, so an interrupted write never leaves a truncated file. `creating`
// tells whether the failure happened while creating the file (else while
// writing or renaming it).
struct WriteFailure {
  bool creating;
  std::string cause;
};
std::expected<void, WriteFailure> write_file_replacing(const stdfs::path& path, std::string_view content);

}  // namespace app::commands
