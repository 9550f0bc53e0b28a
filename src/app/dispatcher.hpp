#pragma once
// The back end's one entry for the page's named commands.
#include <string>

#include "shell/reply.hpp"
#include "util/json.hpp"

namespace app {

// Looks the command up by its exact name. When the name is one of ours it
// decodes the arguments, runs the body on the calling thread, answers through
// `reply` and returns true. Otherwise it leaves `reply` untouched and returns
// false; the shell then rejects with "Command <name> not found".
bool dispatch_command(const std::string& name, Json args, const Reply& reply);

}  // namespace app
