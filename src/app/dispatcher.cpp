#include "app/dispatcher.hpp"

#include <charconv>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "commands/bodies.hpp"
#include "commands/data_root.hpp"
#include "commands/project_changes.hpp"
#include "commands/unsent_edits.hpp"
#include "platform/panic.hpp"

namespace app {

using CommandArgs = std::vector<std::string>;
using CommandBody = std::function<Result<Json>(const CommandArgs&)>;

// Where a body runs: on the calling thread, or with the other project
// folder work, one at a time and in order, off the window's main thread.
enum class Runs { Here, WithFolderWork };

struct Command {
  std::string_view name;
  std::vector<std::string_view> keys;  // decoded in this order
  CommandBody body;
  Runs runs = Runs::WithFolderWork;
};

namespace {

// Result kinds: how a body's value crosses to the page.
Result<Json> as_reply(Result<std::string> r) {
  if (!r) return fail(std::move(r.error()));
  return Json(std::move(*r));
}
Result<Json> as_reply(Result<std::optional<std::string>> r) {
  if (!r) return fail(std::move(r.error()));
  if (!*r) return Json(nullptr);
  return Json(std::move(**r));
}
Result<Json> as_reply(Result<Json> r) { return r; }
Result<Json> as_reply(Result<bool> r) {
  if (!r) return fail(std::move(r.error()));
  return Json(*r);
}
Result<Json> as_reply(Status r) {
  if (!r) return fail(std::move(r.error()));
  return Json(nullptr);
}

const std::vector<Command>& command_table() {
  using namespace commands;
  static const std::vector<Command> table = {
      // The folder pickers are windows of their own: they belong to the
      // main thread.
      {"select_directory", {}, [](const CommandArgs&) { return as_reply(select_directory()); }, Runs::Here},
      {"select_directory_at", {"defaultDir"}, [](const CommandArgs& a) { return as_reply(select_directory_at(a[0])); },
       Runs::Here},
      {"prepare_data_root", {"rootDir"}, [](const CommandArgs& a) { return as_reply(prepare_data_root(a[0])); }},
      {"get_default_projects_root", {}, [](const CommandArgs&) { return as_reply(get_default_projects_root()); }},
      {"reserve_project_directory", {"rootDir", "title"},
       [](const CommandArgs& a) { return as_reply(reserve_project_directory(a[0], a[1])); }},
      {"discard_reserved_project_directory", {"dirPath"},
       [](const CommandArgs& a) { return as_reply(discard_reserved_project_directory(a[0])); }},
      {"create_project_under_root", {"rootDir", "title"},
       [](const CommandArgs& a) { return as_reply(create_project_under_root(a[0], a[1])); }},
      {"copy_project_to_root", {"sourceDir", "rootDir", "title"},
       [](const CommandArgs& a) { return as_reply(copy_project_to_root(a[0], a[1], a[2])); }},
      {"create_project", {"dirPath", "title"},
       [](const CommandArgs& a) {
         forget_saved_state(a[0]);
         return as_reply(create_project(a[0], a[1]));
       }},
      // What a load or save gives is the base a later save of the changes
      // alone starts from (commands/project_changes).
      {"load_project", {"dirPath"},
       [](const CommandArgs& a) {
         auto loaded = load_project_with_base(a[0]);
         if (!loaded) {
           forget_saved_state(a[0]);
           return as_reply(Result<std::string>(fail(loaded.error())));
         }
         remember_loaded_state(a[0], loaded->state_json, std::move(loaded->base));
         return as_reply(Result<std::string>(std::move(loaded->state_json)));
       }},
      {"save_project", {"dirPath", "stateJson"}, [](const CommandArgs& a) { return as_reply(save_project(a[0], a[1])); }},
      {"save_project_changes", {"dirPath", "changesJson"},
       [](const CommandArgs& a) { return as_reply(save_project_changes(a[0], a[1])); }},
      {"export_txt", {"dirPath", "fileName", "content"},
       [](const CommandArgs& a) { return as_reply(export_txt(a[0], a[1], a[2])); }},
      {"search_project", {"dirPath", "query"}, [](const CommandArgs& a) { return as_reply(search_project(a[0], a[1])); }},
      {"backup_project", {"dirPath"}, [](const CommandArgs& a) { return as_reply(backup_project(a[0])); }},
      {"list_project_backups", {"dirPath"}, [](const CommandArgs& a) { return as_reply(list_project_backups(a[0])); }},
      {"restore_project_backup", {"dirPath", "backupName"},
       [](const CommandArgs& a) {
         forget_saved_state(a[0]);
         return as_reply(restore_project_backup(a[0], a[1]));
       }},
      {"open_url", {"url"}, [](const CommandArgs& a) { return as_reply(open_url(a[0])); }, Runs::Here},
      // The AI provider key lives in the system's credential store, not in
      // the page's local storage.
      {"read_provider_key", {}, [](const CommandArgs&) { return as_reply(read_provider_key()); }, Runs::Here},
      {"store_provider_key", {"key"}, [](const CommandArgs& a) { return as_reply(store_provider_key(a[0])); }, Runs::Here},
      // Kept by this process, which outlives the page's web process.
      {"note_unsent_edits", {"chapters"}, [](const CommandArgs& a) { return as_reply(note_unsent_edits(a[0])); },
       Runs::Here},
  };
  return table;
}

// A float as the page's JSON reader describes it: the shortest digits that
// read back to the same value, written out without an exponent, and always
// with a decimal point ("3.0", "100000000000000000000.0", "0.00000025").
std::string float_text(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string sci(buffer, ec == std::errc() ? end : buffer);
  std::string sign;
  if (!sci.empty() && sci[0] == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  auto e = sci.find('e');
  if (e == std::string::npos) return sign + sci;
  std::string digits = sci.substr(0, e);
  int exponent = std::stoi(sci.substr(e + 1));
  std::erase(digits, '.');
  int point = exponent + 1;  // digits before the decimal point
  int count = static_cast<int>(digits.size());
  std::string text;
  if (point <= 0) {
    text = "0." + std::string(-point, '0') + digits;
  } else if (point >= count) {
    text = digits + std::string(point - count, '0') + ".0";
  } else {
    text = digits.substr(0, point) + "." + digits.substr(point);
  }
  return sign + text;
}

// What the page's JSON reader calls a value that should have been a string.
std::string describe_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    default: return value.type_name();
  }
}

// The argument text for `key`, moved out of `args` (a whole project's text
// is not copied), or the rejection text.
Result<std::string> decode_key(Json& args, std::string_view command, std::string_view key) {
  std::string prefix = "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: ";
  auto value = args.is_object() ? args.find(key) : args.end();
  if (value == args.end())
    return fail(prefix + "command " + std::string(command) + " missing required key " + std::string(key));
  if (!value->is_string()) return fail(prefix + "invalid type: " + describe_value(*value) + ", expected a string");
  return std::move(value->get_ref<std::string&>());
}

// A project folder named relative to the program's working folder is not a
// place the writer chose: every command that takes one refuses it before
// its body runs, as data roots are refused.
Status refuse_relative_project_folders(const Command& command, const CommandArgs& texts) {
  for (std::size_t k = 0; k < command.keys.size(); ++k) {
    if (command.keys[k] != "dirPath" && command.keys[k] != "sourceDir") continue;
    if (!commands::is_absolute_path(texts[k], platform::process_environment().style))
      return fail("项目文件夹“" + texts[k] + "”不是完整路径（应以 / 开头），已拒绝。");
  }
  return {};
}

// Bodies answer with error texts; an exception escaping one is a fault of the
// program and must not unwind into the shell's C callbacks, so it becomes a
// panic with a crash report.
Result<Json> run_body(const Command& command, const CommandArgs& texts) {
  try {
    return command.body(texts);
  } catch (const std::exception& e) {
    panic("command `" + std::string(command.name) + "` threw: " + e.what());
  } catch (...) {
    panic("command `" + std::string(command.name) + "` threw an exception that is not a std::exception");
  }
}

}  // namespace

std::optional<Result<DecodedCall>> decode_call(const std::string& name, Json args) {
  for (const Command& command : command_table()) {
    if (command.name != name) continue;
    DecodedCall call;
    call.command = &command;
    for (std::string_view key : command.keys) {
      auto text = decode_key(args, command.name, key);
      if (!text) return Result<DecodedCall>(fail(std::move(text.error())));
      call.texts.push_back(std::move(*text));
    }
    if (auto st = refuse_relative_project_folders(command, call.texts); !st)
      return Result<DecodedCall>(fail(std::move(st.error())));
    return Result<DecodedCall>(std::move(call));
  }
  return std::nullopt;
}

bool runs_with_folder_work(const DecodedCall& call) { return call.command->runs == Runs::WithFolderWork; }

Result<Json> run_call(const DecodedCall& call) { return run_body(*call.command, call.texts); }

void answer(const Reply& reply, const Result<Json>& result) {
  if (result)
    reply.resolve(*result);
  else
    reply.reject(result.error());
}

bool dispatch_command(const std::string& name, Json args, const Reply& reply) {
  auto call = decode_call(name, std::move(args));
  if (!call) return false;
  if (!*call)
    reply.reject(call->error());
  else
    answer(reply, run_call(**call));
  return true;
}

}  // namespace app
