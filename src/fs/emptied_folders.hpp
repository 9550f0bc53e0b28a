#pragma once
// The folders of the manuscript tree that a save leaves empty when it
// renames a volume or a unit: once every file of the old folder has moved
// to the new one, the old folder goes too.
#include <filesystem>
#include <string>
#include <vector>

namespace app::fs {

namespace stdfs = std::filesystem;

struct FolderFailure {
  stdfs::path folder;
  std::string cause;
};

// Removes the folders on the paths of `removed_files` (each given as names
// relative to dir_path) that are now empty, deepest first, so a volume
// folder whose last unit folder went goes too. Only folders below
// `manuscript` or `notes` qualify, never those two themselves; a folder that
// still holds anything stays. Every step below dir_path is taken without
// following links: a link on the way, or in the folder's place, leaves it
// and whatever the link names alone. Gives the folders that were empty but
// could not be removed, with the cause.
std::vector<FolderFailure> remove_emptied_folders(const std::string& dir_path,
                                                  const std::vector<std::vector<std::string>>& removed_files);

}  // namespace app::fs
