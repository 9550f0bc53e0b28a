// Bodies whose implementation has not landed yet answer with an error, never
// with a pretended success. This file goes away when they land.
#include "commands/bodies.hpp"

namespace app::commands {
namespace {
const char* const kPending = "该功能尚未完成";
}
Result<std::optional<std::string>> select_directory() { return fail(kPending); }
Result<std::optional<std::string>> select_directory_at(const std::string&) { return fail(kPending); }
Result<std::string> prepare_data_root(const std::string&) { return fail(kPending); }
Result<std::string> get_default_projects_root() { return fail(kPending); }
Result<std::string> reserve_project_directory(const std::string&, const std::string&) { return fail(kPending); }
Result<std::string> create_project_under_root(const std::string&, const std::string&) { return fail(kPending); }
Result<std::string> copy_project_to_root(const std::string&, const std::string&, const std::string&) {
  return fail(kPending);
}
Result<std::string> create_project(const std::string&, const std::string&) { return fail(kPending); }
Status export_txt(const std::string&, const std::string&, const std::string&) { return fail(kPending); }
Result<Json> search_project(const std::string&, const std::string&) { return fail(kPending); }
Status backup_project(const std::string&) { return fail(kPending); }
Result<Json> list_project_backups(const std::string&) { return fail(kPending); }
Status restore_project_backup(const std::string&, const std::string&) { return fail(kPending); }
}  // namespace app::commands
