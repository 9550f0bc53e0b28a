/*
 * Sends command names with JSON argument text through app::dispatch_command and checks what
 * reaches the reply callbacks. The helper dispatch gathers one call into an Outcome, which the
 * tests then compare with exact rejection texts. Argument decoding, name matching and the refusal
 * of relative folders are tested with calls that should end before a command's body does any work.
 * The open_url test does run the body, with RecordingOpener put in place of the system's opener so
 * that no browser starts. That opener and the working folder belong to the whole process, so the
 * tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <filesystem>

#include "app/dispatcher.hpp"
#include "platform/url_opener.hpp"
#include "support/store_fixtures.hpp"

using app::Json;

namespace {

// What one call produced. `answers` counts both callbacks together, so a command that replies
// twice, or both resolves and rejects, shows up as 2. The optionals keep a resolve with JSON null
// apart from no resolve at all.
struct Outcome {
  bool handled = false;
  int answers = 0;
  std::optional<Json> resolved;
  std::optional<std::string> rejected;
};

// The callbacks write into the local `out` by reference, so this suits only commands that answer
// before dispatch_command returns; a later answer would write to a dead object. `args_json` must
// be valid JSON, since the parsed value is used without a check.
Outcome dispatch(const std::string& name, const std::string& args_json) {
  Outcome out;
  app::Reply reply{
      [&](const Json& v) { ++out.answers, out.resolved = v; },
      [&](const std::string& e) { ++out.answers, out.rejected = e; },
  };
  out.handled = app::dispatch_command(name, *app::parse_json(args_json), reply);
  return out;
}

// Records every address open_url hands on, for the length of one test.
struct RecordingOpener {
  std::vector<std::string> opened;
  bool succeed = true;
  // The handler keeps `this`, so the recorder must stay where it was built: a copy or a move would
  // leave the handler pointing at the first object.
  RecordingOpener() {
    app::platform::set_url_opener([this](const std::string& url) {
      opened.push_back(url);
      return succeed;
    });
  }
  // Takes the handler away before `opened` is destroyed, so that a later open_url cannot reach a
  // dead recorder.
  ~RecordingOpener() { app::platform::set_url_opener(nullptr); }
};

}  // namespace

// Two kinds of rejection are told apart: a key that is absent, and a key whose value has the wrong
// type. Arguments that are not an object, such as ["/p"], count as lacking the key, while an
// explicit null is present and so is a type error.
TEST(Dispatcher, RejectsArgumentsThatAreNotStringsWithTheKeyAndCommandNamed) {
  struct Case {
    const char* command;
    const char* args;
    const char* rejection;
  };
  // Numbers are quoted in the rejection by kind and without an exponent: 5 is an integer, 3.0
  // stays a floating point `3.0`, 1e20 is written out with its twenty zeros and `.0`, and -2.5e-7
  // becomes `-0.00000025`. Keys match by exact case, so `dirpath` leaves `dirPath` missing.
  const Case cases[] = {
      {"load_project", "{}",
       "invalid args `dirPath` for command `load_project`: command load_project missing required key dirPath"},
      {"load_project", "[\"/p\"]",
       "invalid args `dirPath` for command `load_project`: command load_project missing required key dirPath"},
      {"load_project", "\"/p\"",
       "invalid args `dirPath` for command `load_project`: command load_project missing required key dirPath"},
      {"load_project", R"({"dirpath":"/p"})",
       "invalid args `dirPath` for command `load_project`: command load_project missing required key dirPath"},
      {"load_project", R"({"dirPath":null})",
       "invalid args `dirPath` for command `load_project`: invalid type: null, expected a string"},
      {"backup_project", R"({"dirPath":["/p"]})",
       "invalid args `dirPath` for command `backup_project`: invalid type: sequence, expected a string"},
      {"save_project", R"({"dirPath":"/p","stateJson":{"id":"x"}})",
       "invalid args `stateJson` for command `save_project`: invalid type: map, expected a string"},
      {"open_url", R"({"url":true})",
       "invalid args `url` for command `open_url`: invalid type: boolean `true`, expected a string"},
      // The first bad key stops decoding: `content` is never looked at.
      {"export_txt", R"({"dirPath":"/p","fileName":5,"content":null})",
       "invalid args `fileName` for command `export_txt`: invalid type: integer `5`, expected a string"},
      {"export_txt", R"({"dirPath":"/p","fileName":-12})",
       "invalid args `fileName` for command `export_txt`: invalid type: integer `-12`, expected a string"},
      {"search_project", R"({"dirPath":3.5,"query":"x"})",
       "invalid args `dirPath` for command `search_project`: invalid type: floating point `3.5`, expected a string"},
      {"search_project", R"({"dirPath":3.0})",
       "invalid args `dirPath` for command `search_project`: invalid type: floating point `3.0`, expected a string"},
      {"search_project", R"({"dirPath":1e20})",
       "invalid args `dirPath` for command `search_project`: invalid type: floating point `100000000000000000000.0`, "
       "expected a string"},
      {"search_project", R"({"dirPath":-2.5e-7})",
       "invalid args `dirPath` for command `search_project`: invalid type: floating point `-0.00000025`, "
       "expected a string"},
      {"copy_project_to_root", R"({"sourceDir":"/a","title":"t"})",
       "invalid args `rootDir` for command `copy_project_to_root`: command copy_project_to_root missing required key "
       "rootDir"},
      {"restore_project_backup", R"({"backupName":"b"})",
       "invalid args `dirPath` for command `restore_project_backup`: command restore_project_backup missing required "
       "key dirPath"},
      {"store_provider_key", R"({"key":42})",
       "invalid args `key` for command `store_provider_key`: invalid type: integer `42`, expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    auto out = dispatch(c.command, c.args);
    EXPECT_TRUE(out.handled);
    EXPECT_EQ(out.answers, 1);
    // The fallback text turns a call that was not rejected into a readable mismatch instead of a
    // read of an empty optional.
    EXPECT_EQ(out.rejected.value_or("<resolved>"), c.rejection);
  }
}

// Names match byte for byte, so a changed letter case or one trailing space is enough to miss. For
// such a name neither callback may run, because whoever handles it next still has to give the one
// answer.
TEST(Dispatcher, LeavesUnknownAndWronglyCasedNamesToTheShell) {
  for (const char* name : {"Load_project", "LOAD_PROJECT", "open_URL", "delete_project", "", "load_project "}) {
    SCOPED_TRACE(name);
    auto out = dispatch(name, R"({"dirPath":"/p"})");
    EXPECT_FALSE(out.handled);
    EXPECT_EQ(out.answers, 0);
  }
}

TEST(Dispatcher, DecodesTheFirstKeyOfEveryCommandThatHasKeys) {
  // Empty arguments reject each command for its first key without running
  // its body. (The two commands without keys would run theirs: a folder
  // picker and the data root, so they are not called here.)
  const std::pair<const char*, const char*> first_keys[] = {
      {"select_directory_at", "defaultDir"}, {"prepare_data_root", "rootDir"},
      {"reserve_project_directory", "rootDir"}, {"discard_reserved_project_directory", "dirPath"},
      {"create_project_under_root", "rootDir"},
      {"copy_project_to_root", "sourceDir"}, {"create_project", "dirPath"}, {"load_project", "dirPath"},
      {"save_project", "dirPath"}, {"export_txt", "dirPath"}, {"search_project", "dirPath"},
      {"backup_project", "dirPath"}, {"list_project_backups", "dirPath"}, {"restore_project_backup", "dirPath"},
      {"open_url", "url"}, {"store_provider_key", "key"}};
  for (const auto& [name, key] : first_keys) {
    SCOPED_TRACE(name);
    auto out = dispatch(name, "{}");
    EXPECT_TRUE(out.handled);
    // The expected text is built from the pair: for open_url it is "invalid args `url` for command
    // `open_url`: command open_url missing required key url". A command that decoded another key
    // first would name that one and fail here.
    EXPECT_EQ(out.rejected.value_or("<resolved>"), std::string("invalid args `") + key + "` for command `" + name +
                                                       "`: command " + name + " missing required key " + key);
  }
}

// A project folder relative to the program's working folder is refused by
// every command that takes one, before its body runs: nothing is made or
// read there.
TEST(Dispatcher, RefusesRelativeProjectFolders) {
  test_support::TempDir cwd, root;
  char old_cwd[4096];
  ASSERT_TRUE(getcwd(old_cwd, sizeof old_cwd));
  // Moves into an empty folder, so that a relative path taken by mistake would leave its traces
  // there and not in the folder the tests were started from.
  ASSERT_EQ(chdir(cwd.path().c_str()), 0);
  // Supplies the other arguments these commands may ask for, all of them strings, so that the only
  // thing left to refuse is the folder. `rootDir` is a real folder for the same reason.
  const std::string rest = R"("title":"书","stateJson":"{}","changesJson":"{}","fileName":"书.txt","content":"x",)"
                           R"("query":"x","backupName":"backup_auto_1","rootDir":")" + root.str() + "\"";
  const std::pair<const char*, const char*> calls[] = {
      {"create_project", "dirPath"},     {"load_project", "dirPath"},         {"save_project", "dirPath"},
      {"save_project_changes", "dirPath"}, {"export_txt", "dirPath"},        {"search_project", "dirPath"},
      {"backup_project", "dirPath"},     {"list_project_backups", "dirPath"}, {"restore_project_backup", "dirPath"},
      {"copy_project_to_root", "sourceDir"}};
  // Mismatches are collected, not asserted inside the loop, because an early return would leave
  // the process in the temporary folder.
  std::vector<std::string> outcomes;
  for (const auto& [name, key] : calls)
    for (const char* folder : {"小说", "./小说", "", "~/小说"}) {
      // For load_project and the first folder this gives {"dirPath":"小说","title":"书",...}. The
      // empty text and "~/小说" are refused like the others: neither starts with a slash, and the
      // tilde is not expanded.
      auto out = dispatch(name, std::string("{\"") + key + "\":\"" + folder + "\"," + rest + "}");
      // An empty optional never equals a string, so a call that resolved or gave no answer is
      // listed here too.
      if (out.rejected != "项目文件夹“" + std::string(folder) + "”不是完整路径（应以 / 开头），已拒绝。")
        outcomes.push_back(std::string(name) + " " + folder + ": " + out.rejected.value_or("<resolved>"));
    }
  // `root` is checked as well, since copy_project_to_root was given it as a valid target and could
  // have created a folder there.
  const bool untouched = std::filesystem::is_empty(cwd.path()) && std::filesystem::is_empty(root.path());
  // Goes back before the expectations and before `cwd` is destroyed, so that later tests do not
  // run in a folder that no longer exists.
  ASSERT_EQ(chdir(old_cwd), 0);
  EXPECT_EQ(outcomes, std::vector<std::string>{});
  EXPECT_TRUE(untouched);
}

TEST(Dispatcher, OpenUrlResolvesWithNullAndPassesBodyErrorsUnchanged) {
  RecordingOpener opener;
  // The extra key holds a number, yet the call succeeds: keys that the command does not ask for
  // are not type-checked.
  auto ok = dispatch("open_url", R"({"url":"https://example.com/a?b=1","ignored":5})");
  ASSERT_TRUE(ok.resolved.has_value());
  EXPECT_TRUE(ok.resolved->is_null());
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com/a?b=1"});

  auto refused = dispatch("open_url", R"({"url":""})");  // an empty text is a valid argument; the body refuses it
  EXPECT_EQ(refused.rejected.value_or("<resolved>"), "Failed to open browser");

  opener.succeed = false;
  auto failed = dispatch("open_url", R"({"url":"http://example.com"})");
  EXPECT_EQ(failed.rejected.value_or("<resolved>"), "Failed to open browser");
  // Three calls but two addresses: the empty one was refused before it reached the opener, while
  // the failed one was handed on and recorded.
  EXPECT_EQ(opener.opened.size(), 2u);
}
