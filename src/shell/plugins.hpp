#pragma once
// The shell's plug-in commands that the page calls by their full names
// ("plugin:process|restart"); the access table decides which may run.
#include <functional>
#include <map>
#include <string>

#include "shell/app_context.hpp"
#include "shell/reply.hpp"
#include "util/json.hpp"

namespace app::shell {

using PluginCommand = std::function<void(const Json& args, const Reply& reply)>;
using PluginTable = std::map<std::string, PluginCommand>;

struct ProcessControl {
  std::function<void(int code)> exit;
  std::function<void()> restart;
};

// plugin:process|exit ({code}, default 0) and plugin:process|restart.
PluginTable process_plugin(ProcessControl control);

}  // namespace app::shell
