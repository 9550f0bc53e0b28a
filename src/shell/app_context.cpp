/*
 * Grants a plug-in command only when page, window label and command all match; an empty table
 * refuses every command.
 */
#include "shell/app_context.hpp"

namespace app {

Status check_plugin_access(const AccessTable& table, const std::string& window_label, bool own_page,
                           const std::string& command) {
  if (own_page && window_label == table.window_label && table.commands.contains(command)) return {};
  return fail("Command " + command + " not allowed by ACL");
}

}  // namespace app
