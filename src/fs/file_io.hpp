#pragma once
// Whole-file reads, replacing writes and copies of project files.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <expected>

#include "util/result.hpp"

namespace app::fs {

namespace stdfs = std::filesystem;

// Longest name of one file or folder on the file systems Linux uses.
inline constexpr std::size_t kMaxNameBytes = 255;

// Flushes a folder's entries (a rename, a new name) to the disk; folders
// of file systems that cannot do so pass. The cause text on failure.
Status sync_folder(const stdfs::path& folder);

// A failed file-system call: the system's error number and the cause text
// made from it.
struct OsFailure {
  int error_number;
  std::string cause;
};

// Creates `dir` and every missing ancestor; the cause text on failure, or
// with the error number (create_folders).
Status create_dir_all(const stdfs::path& dir);
std::expected<void, OsFailure> create_folders(const stdfs::path& dir);

// Creates the parent of `p` with all missing ancestors, when it has one and
// its metadata cannot be read.
std::expected<void, OsFailure> ensure_parent_dir(const stdfs::path& p);

// Reading a manuscript file as text.
enum class ReadOutcome { kText, kMissing, kFailed };
struct TextRead {
  ReadOutcome outcome;
  std::string text;  // the file's text when kText; empty otherwise
};
// kMissing when the metadata cannot be read; kFailed when the path is not a
// regular file (a link is not followed), cannot be opened or read, or is not
// valid UTF-8.
TextRead read_text_file(const stdfs::path& p);

// The raw bytes of a regular file; the cause text on failure.
Result<std::string> read_file_bytes(const stdfs::path& p);

// True when `p` is a regular file (not a link) whose bytes are exactly
// `bytes`: the sizes are compared first, then the content.
bool file_holds_bytes(const stdfs::path& p, std::string_view bytes);

// Replacing a file's content. The bytes go to a temporary file in the same
// folder, flushed to the disk, which is then renamed over `p`, and the
// folder flushed after it: an interrupted or failed write, or a power cut,
// leaves the previous file whole or the new one. A file the user made read-only (through a
// link too) is refused, as an in-place write would be. `stage` tells which
// step failed: creating the file (the temporary file, or putting it in
// place) or writing it.
struct WriteFailure {
  enum Stage { kCreate, kWrite } stage;
  std::string cause;
  int error_number = 0;  // the system's error number behind `cause`
};
std::expected<void, WriteFailure> write_file_replacing(const stdfs::path& p, std::string_view bytes);

// Copies a regular file (never what a link names) to `to` the same way a
// replacing write puts its bytes there, with the source's permissions: a failed copy leaves the old
// file whole. A link at `to` is replaced itself, so the copy never lands in
// the file the link names. The cause text on failure.
Status copy_file_replacing(const stdfs::path& from, const stdfs::path& to);

// The hidden temporary file beside `p` that a replacing write fills before
// renaming it over `p`: "." + name + suffix, or "." + suffix alone when that
// would pass the file system's 255-byte limit on one name (a long chapter
// title), so a name that fits can always be written.
stdfs::path temporary_beside(const stdfs::path& p, std::string_view suffix);

// The suffixes of the temporary files above: a replacing write's, a copy's.
inline constexpr std::string_view kSavingSuffix = ".saving";
inline constexpr std::string_view kCopyingSuffix = ".copying";

// Whether `name` is one that temporary_beside gives with one of these
// suffixes: this program's own temporary file, which a killed write leaves.
bool is_temporary_name(std::string_view name);

// Copying a folder tree; `stage` tells which step failed: making a folder
// of the copy, opening a folder of the source, reading its entries, or
// copying a file.
struct TreeCopyFailure {
  enum Stage { kMakeFolder, kOpenFolder, kReadEntry, kCopyFile } stage;
  std::string cause;
};
// Copies the tree of `from` into `to` (created when missing; a link there is
// replaced by a folder), replacing files of the same name and leaving other
// files there alone. Links inside `from` are skipped. The copy is flushed
// to the disk as a whole once complete.
std::expected<void, TreeCopyFailure> copy_tree(const stdfs::path& from, const stdfs::path& to);

// Writes `bytes` to a new file beside `p` named after it with `suffix`
// (and "-2", "-3"... when taken), never replacing an existing file.
// Returns the path written.
Result<stdfs::path> write_file_beside(const stdfs::path& p, std::string_view suffix, std::string_view bytes);

}  // namespace app::fs
