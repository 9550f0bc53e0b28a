#pragma once
// Temporary files that a killed program left in a project folder: the
// hidden files a replacing write or a copy fills before renaming them into
// place (file_io.hpp). An interrupted write never renamed them, so they
// hold nothing the folder needs.
#include <cstddef>
#include <filesystem>

namespace app::fs {

// Removes every regular file named as this program's own temporary file
// (is_temporary_name) in `project_dir` and the folders below it, except
// `backups` (whole copies, which a restore brings back and the next load
// tidies) and `assets` (the writer's own files). Links are neither followed
// nor removed. Best effort: what cannot be removed stays. Gives the number
// of files removed.
std::size_t remove_leftover_temporaries(const std::filesystem::path& project_dir);

}  // namespace app::fs
