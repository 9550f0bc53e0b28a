#pragma once
// Signatures of every command body. Each takes its arguments as texts in the
// order the dispatch table decodes them and returns its value or one
// user-facing error text; nothing throws across this boundary.
//
// Result kinds: text -> Result<std::string>; text or nothing ->
// Result<std::optional<std::string>>; JSON text -> Result<std::string>
// (the text itself is JSON); list -> Result<Json> (an array); none -> Status.
#include <optional>
#include <string>

#include "util/json.hpp"
#include "util/result.hpp"

namespace app::commands {

// Folder pickers and data root (commands/project_folders.cpp).
Result<std::optional<std::string>> select_directory();
Result<std::optional<std::string>> select_directory_at(const std::string& default_dir);
Result<std::string> prepare_data_root(const std::string& root_dir);
Result<std::string> get_default_projects_root();
Result<std::string> reserve_project_directory(const std::string& root_dir, const std::string& title);
// Removes, with everything in it, a folder that reserve_project_directory
// made in this run (the folder of an import that failed); any other path is
// refused. Links inside are removed themselves, never followed.
Status discard_reserved_project_directory(const std::string& dir_path);
Result<std::string> create_project_under_root(const std::string& root_dir, const std::string& title);
Result<std::string> copy_project_to_root(const std::string& source_dir, const std::string& root_dir,
                                         const std::string& title);

// New project from the template (commands/project_create.cpp).
Result<std::string> create_project(const std::string& dir_path, const std::string& title);

// Loading and saving (commands/project_load.cpp, commands/project_save.cpp).
Result<std::string> load_project(const std::string& dir_path);
// A load's JSON text with its {"id", "updatedAt"}, the base a later change
// set names (read without parsing the whole text again).
struct LoadedProject {
  std::string state_json;
  Json base;
};
Result<LoadedProject> load_project_with_base(const std::string& dir_path);
Status save_project(const std::string& dir_path, const std::string& state_json);

// Export, search, backups (commands/export.cpp, search.cpp, backup.cpp).
Status export_txt(const std::string& dir_path, const std::string& file_name, const std::string& content);
Result<Json> search_project(const std::string& dir_path, const std::string& query);
Status backup_project(const std::string& dir_path);
Result<Json> list_project_backups(const std::string& dir_path);
Status restore_project_backup(const std::string& dir_path, const std::string& backup_name);

// Opening a web page in the default browser (commands/open_url.cpp).
Status open_url(const std::string& url);

// The AI provider key in the system's credential store
// (commands/provider_key.cpp).
Result<std::string> read_provider_key();
Status store_provider_key(const std::string& key);

}  // namespace app::commands
