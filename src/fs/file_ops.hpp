#pragma once
// Whole entries of the file system: what kind of entry a path names, the
// folders inside a folder, the canonical form of a path, and deleting.
// Failures come back as their cause text ("... (os error N)"); the caller
// puts its own fixed text in front. Deleting never follows a symbolic link.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace app::fs {

namespace stdfs = std::filesystem;

// True when stat() (following links) succeeds.
bool path_metadata_readable(const stdfs::path& p);

// The deepest of `path` and its ancestors whose metadata can be read: the
// folder in which making the missing rest of `path` was tried. Empty when
// none can be read (a relative path whose first name is missing).
stdfs::path deepest_existing(const stdfs::path& path);

// The size stat() (following links) reports; nullopt when the metadata
// cannot be read.
std::optional<std::uintmax_t> metadata_size(const stdfs::path& p);

// Which file a name holds: its device and inode.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file that `path` names, read without
// following a link; else the cause: the system's error, or EINVAL's for an
// entry of another kind (a link included).
Result<FileIdentity> regular_file_identity(const stdfs::path& path);

// Whether `path` is a folder, following links.
bool is_folder(const stdfs::path& path);

// Nothing when `path` is a folder (following links); else the cause: the
// system's error, or that of ENOTDIR for an entry of another kind.
Status require_folder(const stdfs::path& path);

// Whether `path` is a regular file, following links.
bool is_plain_file(const stdfs::path& path);

// Whether `path` itself is a symbolic link.
bool is_link(const stdfs::path& path);

// Nothing when no entry on the way from `root` down to `path` (the names
// below `root`; `root` itself is the writer's choice and not looked at) is
// a symbolic link; else the refusal shown to the writer. The walk ends at
// the first name that does not exist yet: it will be made as a plain
// folder or file. Nothing inside a project folder is read or written
// through a link, which could lead anywhere outside it.
Status refuse_links_below(const stdfs::path& root, const stdfs::path& path);

// Whether any entry, a dangling link included, has this name.
bool entry_exists(const stdfs::path& path);

// Whether nothing has this name: a dangling link, or an entry that cannot be
// examined, takes it.
bool is_free_name(const stdfs::path& path);

// The names of the entries of `folder` that are folders (following links),
// in the order the system lists them. A folder that cannot be read has none;
// a listing that fails part-way gives the names read until then.
std::vector<std::string> subfolder_names(const stdfs::path& folder);

// The absolute path with links resolved; the path must exist.
Result<stdfs::path> canonical_path(const stdfs::path& path);

// The path with the links of its existing part resolved: the canonical form
// of its deepest existing ancestor, followed by the names below it that do
// not exist yet. The path must be absolute.
Result<stdfs::path> resolve_existing_part(const stdfs::path& path);

// Removes one entry: a file, an empty folder, or a link itself.
Status remove_entry(const stdfs::path& path);

// Removes `path` with everything below it. A link is removed itself; what it
// names is left alone.
Status remove_tree(const stdfs::path& path);

}  // namespace app::fs
