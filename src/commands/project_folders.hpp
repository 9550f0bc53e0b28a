#pragma once
// Project folders under the data root: a free folder name for a title, the
// standard subfolders, and the copy of a whole project tree.
#include <string>

#include "commands/data_root.hpp"
#include "util/result.hpp"

namespace app::commands {

// The standard subfolders of a project folder, in the order they are made.
inline constexpr const char* kProjectSubdirs[] = {"manuscript", "notes", "assets", "exports", "backups"};

// A free folder path for `title` under the canonical data root (not created):
// the cleaned title, then "title 2" up to "title 500".
Result<std::string> unique_project_dir(const std::string& root_dir, const std::string& title,
                                       const Environment& env = platform::process_environment());

// Creates each standard subfolder that is missing; entries already there
// (folders or files) are left alone.
Status create_project_subdirs(const std::string& dir);

// Copies the tree of `from` into `to`, skipping links.
Status copy_project_tree(const std::string& from, const std::string& to);

}  // namespace app::commands
