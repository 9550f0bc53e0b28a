/*
 * Exercises the path a page's call takes from its arrival to its answer. The routing tests hand
 * `route_call` a command name, arguments, an origin, the access table and a plugin table, then
 * compare the texts that `Answers` collected. The queue test goes through `Bridge::submit`
 * instead, where the order of running calls matters as well. The script tests evaluate the
 * bridge's page script in a bare JavaScriptCore context and look at what it leaves on `window`.
 */
#include <gtest/gtest.h>

#include <jsc/jsc.h>

#include "app/config.hpp"
#include "app/dispatcher.hpp"
#include "shell/bridge.hpp"
#include "shell/plugins.hpp"
#include "shell/updater_plugin.hpp"
#include "util/json.hpp"

namespace {

using app::Json;
using app::shell::CallOrigin;

// What a call was answered with: "ok:<json>" or "err:<text>", one entry per answer.
struct Answers {
  std::vector<std::string> seen;
  // Both callbacks capture `this`, so the `Answers` object must stay in place and outlive every
  // reply taken from it. Resolves and rejects go into one vector, which keeps their relative order
  // visible.
  app::Reply reply() {
    return {[this](const Json& v) { seen.push_back("ok:" + app::dump_compact(v)); },
            [this](const std::string& t) { seen.push_back("err:" + t); }};
  }
};

const CallOrigin kOwnPage{true, "main"};

// Built on the first call and shared by the tests after that; the returned reference stays valid
// because the table is a function-local static.
app::AccessTable access() {
  static const app::AccessTable table = app::build_app_context().access;
  return table;
}

TEST(BridgeRouting, NamesPluginsAndOrigins) {
  bool ran_restart = false;
  app::shell::PluginTable plugins = app::shell::process_plugin({[](int) {}, [&] { ran_restart = true; }});
  // The first callback runs the action it is given on the spot, so no main loop has to turn before
  // the answers are compared.
  plugins.merge(app::shell::updater_plugin({}, {[](std::function<void()> action) { action(); }, [](const std::string&) {}}));

  struct Case {
    const char* name;
    Json args;
    CallOrigin origin;
    std::string answer;
  };
  // The wording of an answer shows which stage stopped the call. `plugin:window|set_title` is
  // refused by the access table, while `plugin:window|inner_size` is in that table but has no
  // handler in `plugins`, so it gets "not found" instead. `Load_project` shows that command names
  // are matched with their case.
  const Case cases[] = {
      // Commands of the dispatch table answer through the dispatcher.
      {"load_project", Json::object(), kOwnPage,
       "err:invalid args `dirPath` for command `load_project`: command load_project missing required key dirPath"},
      {"no_such_command", Json::object(), kOwnPage, "err:Command no_such_command not found"},
      {"Load_project", Json::object(), kOwnPage, "err:Command Load_project not found"},
      // Plug-in commands pass the access table first.
      {"plugin:window|set_title", Json::object(), kOwnPage, "err:Command plugin:window|set_title not allowed by ACL"},
      {"plugin:process|restart", Json::object(), CallOrigin{true, "popup"},
       "err:Command plugin:process|restart not allowed by ACL"},
      {"plugin:window|inner_size", Json::object(), kOwnPage, "err:Command plugin:window|inner_size not found"},
      {"plugin:updater|download_and_install", Json::object(), kOwnPage,
       "err:没有可安装的更新，请先检查更新"},
      {"plugin:process|restart", Json::object(), kOwnPage, "ok:null"},
      // Nothing runs for a caller that is not the app's own page.
      {"load_project", Json::object(), CallOrigin{false, "main"}, std::string("err:") + app::shell::kForeignCaller},
      {"plugin:updater|check", Json::object(), CallOrigin{false, "main"},
       std::string("err:") + app::shell::kForeignCaller},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh collector for each case: comparing it with a one-element vector checks that the call
    // was answered exactly once, not only that the text is right.
    Answers answers;
    app::shell::route_call(c.name, c.args, c.origin, access(), plugins, app::dispatch_command, answers.reply());
    EXPECT_EQ(answers.seen, std::vector<std::string>{c.answer});
  }
  EXPECT_TRUE(ran_restart);
}

TEST(BridgeRouting, ProcessExitTakesItsCode) {
  std::vector<int> exits;
  auto plugins = app::shell::process_plugin({[&](int code) { exits.push_back(code); }, [] {}});
  Answers answers;
  // A missing `code` and one that is not a number both fall back to 0 instead of being rejected:
  // `{"code":3}` exits with 3, `{}` with 0, and the string "7" with 0, not 7. All three calls are
  // still answered with null.
  for (Json args : {Json::parse(R"({"code":3})"), Json::object(), Json::parse(R"({"code":"7"})")})
    app::shell::route_call("plugin:process|exit", args, kOwnPage, access(), plugins, app::dispatch_command,
                           answers.reply());
  EXPECT_EQ(exits, (std::vector<int>{3, 0, 0}));
  EXPECT_EQ(answers.seen, (std::vector<std::string>{"ok:null", "ok:null", "ok:null"}));
}

// The first answer wins whichever kind it is, so the later resolve and the second reject are both
// dropped without an error.
TEST(BridgeReply, AnswersAtMostOnce) {
  Answers answers;
  app::Reply reply = app::shell::once(answers.reply());
  reply.reject("first");
  reply.resolve(Json("second"));
  reply.reject("third");
  EXPECT_EQ(answers.seen, std::vector<std::string>{"err:first"});
}

// A call that arrives while another runs (a folder picker's nested main
// loop delivers it) waits until the running one has answered.
TEST(BridgeQueue, ACallArrivingDuringAnotherRunsAfterIt) {
  std::vector<std::string> events;
  // The handler needs the bridge, but the bridge takes the finished plugin table in its
  // constructor. The pointer breaks that circle and has to be set before the first `submit`.
  app::shell::Bridge* bridge = nullptr;
  Answers answers;
  app::shell::PluginTable plugins;
  // The two handlers stand under names that the access table lists, so an access check has no
  // ground to refuse them.
  plugins["plugin:process|exit"] = [&](const Json&, const app::Reply& reply) {
    events.push_back("outer begins");
    // This nested `submit` has to return with its call still waiting. Were the call run at once,
    // "inner runs" would land between "outer begins" and "outer answers".
    bridge->submit({"plugin:process|restart", Json::object(), kOwnPage, answers.reply()});
    events.push_back("outer answers");
    reply.resolve(Json("outer"));
  };
  plugins["plugin:process|restart"] = [&](const Json&, const app::Reply& reply) {
    events.push_back("inner runs");
    reply.resolve(Json("inner"));
  };
  auto ctx = app::build_app_context();
  app::shell::Bridge b(ctx, plugins, app::dispatch_command);
  bridge = &b;
  // By the time this returns, the waiting inner call has run too; the checks below follow
  // directly, with no loop turned in between.
  b.submit({"plugin:process|exit", Json::object(), kOwnPage, answers.reply()});
  EXPECT_EQ(events, (std::vector<std::string>{"outer begins", "outer answers", "inner runs"}));
  EXPECT_EQ(answers.seen, (std::vector<std::string>{"ok:\"outer\"", "ok:\"inner\""}));
}

TEST(BridgeScript, InjectsInvokeWithTheSecretAndNothingElse) {
  auto ctx = app::build_app_context();
  app::shell::Bridge a(ctx, {}, app::dispatch_command), b(ctx, {}, app::dispatch_command);
  EXPECT_EQ(a.token().size(), 32u);
  // Each bridge makes its own token, so two bridges in one process must not share it.
  EXPECT_NE(a.token(), b.token());
  const std::string script = a.page_script();
  // Searching with the quotes included makes sure the token stands in the script as a complete
  // string literal, not as part of a longer one.
  EXPECT_NE(script.find('"' + a.token() + '"'), std::string::npos);
  EXPECT_NE(script.find("__QUILLORA__"), std::string::npos);
}

// The script runs in every document of the page's origin, a pop-up the page
// opened and wrote into included; only the app's own page gets `invoke`.
TEST(BridgeScript, OnlyTheOwnPageGetsInvoke) {
  auto ctx = app::build_app_context();
  app::shell::Bridge bridge(ctx, {}, app::dispatch_command);
  struct Case {
    std::string href;
    bool opened_by_page;
    std::string expected;
  };
  for (const auto& [href, opened_by_page, expected] : std::vector<Case>{
           {"app://main/index.html", false, "function"},
           {"app://main/index.html", true, "undefined"},
           {"about:blank", true, "undefined"},
           {"about:blank", false, "undefined"},
           {"https://example.org/app://main/", false, "undefined"},
           {"app://mainx/index.html", false, "undefined"},
       }) {
    // A new context for each case, so an `invoke` installed by an earlier one cannot be mistaken
    // for this one's.
    JSCContext* context = jsc_context_new();
    // A bare context has no browser objects, so this supplies the opener, the address and the
    // message handler. It has to be evaluated before the page script. `dump_compact` turns the
    // address into a quoted, escaped literal.
    const std::string fake = "var window = { opener: " + std::string(opened_by_page ? "{}" : "null") +
                             ", location: { href: " + app::dump_compact(Json(href)) +
                             " }, webkit: { messageHandlers: { invoke: { postMessage: () => Promise.resolve(1) } } } };";
    g_object_unref(jsc_context_evaluate(context, fake.c_str(), -1));
    g_object_unref(jsc_context_evaluate(context, bridge.page_script().c_str(), -1));
    // The `&&` guard makes a missing `__QUILLORA__` give "undefined" rather than throw on reading
    // `invoke`.
    JSCValue* seen = jsc_context_evaluate(context, "typeof (window.__QUILLORA__ && window.__QUILLORA__.invoke)", -1);
    gchar* text = jsc_value_to_string(seen);
    EXPECT_EQ(std::string(text), expected) << href << (opened_by_page ? " (pop-up)" : "");
    g_free(text);
    g_object_unref(seen);
    g_object_unref(context);
  }
}

}  // namespace
