#pragma once
// File-system steps of the project operations beyond those of fs/file_io:
// telling links from what they name, copying over a file and deleting a
// tree. Failures come back as their cause text ("... (os error N)"); the
// caller puts its own fixed text in front. None of them writes through, or
// deletes what is behind, a symbolic link.
#include <filesystem>

#include "util/result.hpp"

namespace app::commands {

namespace stdfs = std::filesystem;

// Whether `path` is a folder, following links.
bool is_folder(const stdfs::path& path);
// Whether `path` itself is a symbolic link.
bool is_link(const stdfs::path& path);
// Whether any entry, a dangling link included, has this name.
bool entry_exists(const stdfs::path& path);

// Copies a file to `to`, replacing a file there only once the copy is
// complete: a failed copy leaves the old file whole. A link at `to` is
// replaced itself, so the copy never lands in the file the link names.
Status copy_file_replacing(const stdfs::path& from, const stdfs::path& to);

// Removes `path` with everything below it. A link is removed itself; what it
// names is left alone.
Status remove_tree(const stdfs::path& path);

}  // namespace app::commands
