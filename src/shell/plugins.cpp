/*
 * Builds the process commands as handlers that hold their own copies of the caller's exit and
 * restart functions.
 */
#include "shell/plugins.hpp"

namespace app::shell {

PluginTable process_plugin(ProcessControl control) {
  PluginTable table;
  table["plugin:process|exit"] = [exit = control.exit](const Json& args, const Reply& reply) {
    auto code = json_int(args, "code").value_or(0);
    // Answer first: exit may never return here.
    reply.resolve(nullptr);
    exit(static_cast<int>(code));
  };
  table["plugin:process|restart"] = [restart = control.restart](const Json&, const Reply& reply) {
    reply.resolve(nullptr);
    restart();
  };
  return table;
}

}  // namespace app::shell
