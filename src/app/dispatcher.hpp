#pragma once
// The back end's one entry for the page's named commands.
#include <optional>
#include <string>
#include <vector>

#include "shell/reply.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace app {

// Looks the command up by its exact name. When the name is one of ours it
// decodes the arguments, runs the body on the calling thread, answers through
// `reply` and returns true. Otherwise it leaves `reply` untouched and returns
// false; the shell then rejects with "Command <name> not found".
bool dispatch_command(const std::string& name, Json args, const Reply& reply);

// The same in steps, for a caller that runs some bodies elsewhere (see
// app/command_runner): a call of ours with its arguments decoded.
struct Command;
struct DecodedCall {
  const Command* command = nullptr;
  std::vector<std::string> texts;
};
// Nothing when the name is not ours; the rejection text when an argument is
// missing or not a string.
std::optional<Result<DecodedCall>> decode_call(const std::string& name, Json args);
// Whether the body works on project folders: such bodies run one at a time,
// in the order of their calls, off the window's main thread.
bool runs_with_folder_work(const DecodedCall& call);
// Runs the body (on the calling thread); an exception escaping it panics.
Result<Json> run_call(const DecodedCall& call);
// Resolves with the value or rejects with the error text.
void answer(const Reply& reply, const Result<Json>& result);

}  // namespace app
