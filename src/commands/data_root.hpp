#pragma once
// The data root: the folder that holds one subfolder per project. Its checks
// are text rules over an injectable environment; only `canonical_path_text`
// and `ensure_data_root` touch the disk.
#include <string>
#include <string_view>

#include "platform/environment.hpp"
#include "util/result.hpp"

namespace app::commands {

using platform::Environment;
using platform::PathStyle;

// Whether `child` lies in `base` or is `base`. Windows style compares
// case-insensitively with "/" read as "\"; trailing separators are dropped
// from the base only, so "d:\a\" is within "d:\a" but not the other way round.
bool path_is_within(std::string_view child, std::string_view base, PathStyle style);

// Whether any component of the path is "..".
bool has_parent_reference(std::string_view path, PathStyle style);

// `base` joined with `name`, adding a separator where needed.
std::string join_path(std::string_view base, std::string_view name, PathStyle style);

// A canonical path's display text: "\\?\D:\x" becomes "D:\x" and
// "\\?\UNC\server\share\x" becomes "\\server\share\x"; other texts stay.
std::string strip_extended_prefix(std::string_view canonical);

// Nothing, or the message of the first check the folder fails. Reads the
// path exactly as given; the folder need not exist.
Status validate_data_root(const std::string& path, const Environment& env = platform::process_environment());

// The absolute path with links resolved, as text. The path must exist.
Result<std::string> canonical_path_text(const std::string& path);

// The refusal of a path that is neither absolute nor begins with "~".
inline constexpr const char* kRelativeRoot = "数据目录必须是完整路径（以 / 开头），或以 ~ 开头表示主目录。";

// "~" and "~/..." with the home folder (HOME) in place of the "~", as a
// writer types them in a shell; any other path unchanged. Posix only.
std::string expand_home(const std::string& path, const Environment& env);

// Whether the path names a folder without depending on the working folder.
bool is_absolute_path(std::string_view path, PathStyle style);

// Expands a leading "~", checks the folder (as given and with its links
// resolved), refuses a relative path, creates it with its parents and
// returns its canonical text.
Result<std::string> ensure_data_root(const std::string& path,
                                     const Environment& env = platform::process_environment());

// The suggested data root before it is checked and created:
// <base>/Quillora/Projects on the first usable base.
std::string default_root_candidate(const Environment& env);

}  // namespace app::commands
