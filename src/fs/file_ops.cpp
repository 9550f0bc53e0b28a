/*
 * Asks the system about single entries and deletes them, keeping no state between calls, so an
 * answer holds only for the moment it was given. The checks differ in stat, which follows links,
 * and lstat, which looks at the name itself; swapping one for the other changes how links are
 * judged. Failures that need explaining become cause text, while the yes-or-no checks fold an
 * error into their answer.
 */
#include "fs/file_ops.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "platform/os_error.hpp"

namespace app::fs {

bool path_metadata_readable(const stdfs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

stdfs::path deepest_existing(const stdfs::path& path) {
  for (stdfs::path at = path; !at.empty(); at = at.parent_path()) {
    if (path_metadata_readable(at)) return at;
    // The root is its own parent, so without this break the loop would never end when even "/"
    // cannot be read. A relative "a/b" ends by itself: its parents are "a", then the empty path.
    if (at == at.parent_path()) break;
  }
  return {};
}

std::optional<std::uintmax_t> metadata_size(const stdfs::path& p) {
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uintmax_t>(st.st_size);
}

Result<FileIdentity> regular_file_identity(const stdfs::path& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return fail(platform::os_error_text(errno));
  if (!S_ISREG(st.st_mode)) return fail(platform::os_error_text(EINVAL));
  // Inode numbers are unique only within one device, so both are kept. Two hard links to one file
  // compare equal.
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool is_folder(const stdfs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Status require_folder(const stdfs::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return fail(platform::os_error_text(errno));
  if (!S_ISDIR(st.st_mode)) return fail(platform::os_error_text(ENOTDIR));
  return {};
}

bool is_plain_file(const stdfs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_link(const stdfs::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

Status refuse_links_below(const stdfs::path& root, const stdfs::path& path) {
  stdfs::path at = root;
  // Compares names only: root /p and path /p/a/b check /p/a, then /p/a/b. Equal paths give ".",
  // which passes for a folder.
  for (const stdfs::path& name : path.lexically_relative(root)) {
    at /= name;
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode))
      return fail("项目文件夹中的“" + at.lexically_relative(root).generic_string() +
                  "”是符号链接，为保护项目以外的文件，已拒绝通过它读写。请把它换成普通的文件或文件夹。");
  }
  return {};
}

bool entry_exists(const stdfs::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool is_free_name(const stdfs::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

std::vector<std::string> subfolder_names(const stdfs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  stdfs::directory_iterator it(folder, ec);
  if (ec) return names;
  for (; it != stdfs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (is_folder(it->path())) names.push_back(it->path().filename().string());
  }
  return names;
}

Result<stdfs::path> canonical_path(const stdfs::path& path) {
  std::error_code ec;
  stdfs::path canonical = stdfs::canonical(path, ec);
  if (ec) return fail(platform::os_error_text(ec));
  return canonical;
}

Result<stdfs::path> resolve_existing_part(const stdfs::path& path) {
  stdfs::path existing = path;
  std::vector<stdfs::path> missing;
  std::error_code ec;
  while (!stdfs::exists(existing, ec) && existing.has_relative_path()) {
    missing.push_back(existing.filename());
    existing = existing.parent_path();
  }
  auto resolved = canonical_path(existing);
  if (!resolved) return resolved;
  // The names were collected deepest first, so they go back in reverse: for /a/b/c/d with only
  // /a/b existing, c and then d are appended to the resolved /a/b.
  for (auto name = missing.rbegin(); name != missing.rend(); ++name) *resolved /= *name;
  return resolved;
}

Status remove_entry(const stdfs::path& path) {
  std::error_code ec;
  // An entry that is already gone is no error here, so removing twice succeeds.
  stdfs::remove(path, ec);
  if (ec) return fail(platform::os_error_text(ec));
  return {};
}

Status remove_tree(const stdfs::path& path) {
  std::error_code ec;
  stdfs::remove_all(path, ec);
  if (ec) return fail(platform::os_error_text(ec));
  return {};
}

}  // namespace app::fs
