/*
 * Runs the page's binding script in a bare JavaScriptCore context and checks both ends of a call.
 * In the page, invoke either posts one JSON text to a message handler or rejects its promise with
 * a reason; on the shell's side, read_call_message turns the posted value into a name, a token and
 * arguments. The tests pass script source through call() and then read the result with received(),
 * which looks at whatever window.posted holds. The limits come from the binding's own constants,
 * so the cases move with them.
 */
#include <gtest/gtest.h>

#include <jsc/jsc.h>

#include <chrono>
#include <string>

#include "shell/page_binding.hpp"
#include "util/json.hpp"

namespace {

using app::Json;
using app::shell::kArgsRefused;
using app::shell::kMaxCallDepth;
using app::shell::kMaxCallUnits;
using app::shell::kMaxCallValues;
using app::shell::kNotACall;
using namespace std::chrono_literals;

// The binding script is built with this token, and the tests look for it again in the message read
// back.
const std::string kToken = "0123456789abcdef0123456789abcdef";

// Refusals of the arguments share one prefix followed by the reason; the tests compare the whole
// text.
std::string refused(const std::string& why) { return std::string(kArgsRefused) + why; }

// The binding as the page gets it, in a script context of its own: its
// handler keeps the last message posted and answers null, as the shell does
// for a command without a value.
class PageBinding : public ::testing::Test {
 protected:
  // Each test gets a new context, so built-ins replaced by one test do not reach the next. The
  // window and its message handler are set up before the binding script runs. structuredClone is
  // defined here as well, because a bare context has none; it throws for a value whose JSON text
  // contains "unclonable":true, which lets a case trigger that failure.
  void SetUp() override {
    context_ = jsc_context_new();
    run(R"(var window = { opener: null, location: { href: "app://main/index.html" },
             webkit: { messageHandlers: { invoke: { postMessage: (m) => { window.posted = m; return Promise.resolve(null); } } } } };
           var structuredClone = (v) => { if (JSON.stringify(v).includes('"unclonable":true')) throw new Error("DataCloneError"); return v; };)");
    run(app::shell::binding_script("app://main", kToken));
  }
  void TearDown() override { g_object_unref(context_); }

  // Evaluates the code and gives its result as text, so undefined comes back as "undefined" and
  // false as "false". The value and the converted text both belong to the caller and are released
  // here. The length -1 means the code ends at its first zero byte, so cases that need one write
  // it as a script escape.
  std::string run(const std::string& code) {
    JSCValue* value = jsc_context_evaluate(context_, code.c_str(), -1);
    gchar* text = jsc_value_to_string(value);
    std::string out = text ? text : "";
    g_free(text);
    g_object_unref(value);
    return out;
  }

  // Calls invoke with the arguments `args` (script source). Gives the
  // refusal text, or "posted" once the message has reached the handler.
  std::string call(const std::string& args, const std::string& name = "\"save_project\"") {
    // Both variables are reset first, so a message or outcome of an earlier call cannot pass for
    // this one. The outcome stays 'pending' if the promise has not settled or if evaluating the
    // arguments throws. A rejection with anything but a string gets a prefix, so it cannot equal
    // an expected refusal. The name is script source too, which is why its default carries quotes.
    run("window.posted = undefined; window.outcome = 'pending';"
        "window.__QUILLORA__.invoke(" + name + ", " + args + ").then(() => { window.outcome = 'posted'; },"
        " (e) => { window.outcome = typeof e === 'string' ? e : 'not a text: ' + e; });");
    return run("window.outcome");  // the promise's reactions ran when the previous script ended
  }

  // What the shell reads from the last message posted.
  std::expected<app::shell::CallMessage, std::string> received() {
    // If nothing was posted this reads undefined, or whatever a test put there itself. The result
    // must not depend on the JSCValue, whose reference is given up before the caller looks at it.
    JSCValue* message = jsc_context_evaluate(context_, "window.posted", -1);
    auto call = app::shell::read_call_message(message);
    g_object_unref(message);
    return call;
  }

  JSCContext* context_ = nullptr;
};

TEST_F(PageBinding, PlainDataCrossesAsTheRecordsItsJsonTextWouldGive) {
  // Expected texts have their names in sorted order, whatever order the page used. An undefined
  // member is left out, while undefined or a hole in an array becomes null: [1, "二", [3], {},
  // undefined, , 5] keeps its seven places. A lone surrogate becomes U+FFFD, the bytes EF BF BD.
  // An array reached by several paths is written out at each of them, since sharing is not a
  // cycle.
  const std::pair<const char*, const char*> cases[] = {
      {R"({dirPath: "/书/甲", stateJson: "{\"a\":1}"})", R"({"dirPath":"/书/甲","stateJson":"{\"a\":1}"})"},
      {"{code: 3, ratio: 0.5, big: 1e300, on: true, off: false, none: null, skipped: undefined}",
       R"({"big":1e+300,"code":3,"none":null,"off":false,"on":true,"ratio":0.5})"},
      {"{list: [1, \"二\", [3], {}, undefined, , 5]}", R"({"list":[1,"二",[3],{},null,null,5]})"},
      {"Object.assign(Object.create(null), {bare: 1})", R"({"bare":1})"},
      {"{nul: \"a\\u0000b\", quote: \"\\\"\\\\\"}", R"({"nul":"a\u0000b","quote":"\"\\"})"},
      {"{pair: \"\\ud83d\\ude00\", lone: \"前\\udc00后 and the rest\"}", "{\"lone\":\"前\xEF\xBF\xBD后 and the rest\",\"pair\":\"😀\"}"},
      {"(() => { const a = [1]; return {x: a, y: [a, a]}; })()", R"({"x":[1],"y":[[1],[1]]})"},
      {"(() => { const o = {shown: 1}; Object.defineProperty(o, 'hidden', {value: 2}); return o; })()", R"({"shown":1})"},
  };
  for (const auto& [args, expected] : cases) {
    SCOPED_TRACE(args);
    ASSERT_EQ(call(args), "posted");
    auto message = received();
    // Stops here on failure, because the lines below read through the result.
    ASSERT_TRUE(message) << message.error();
    EXPECT_EQ(message->name, "save_project");
    EXPECT_EQ(message->token, kToken);
    EXPECT_EQ(app::dump_compact(message->args), expected);
  }
  // Nesting up to the bound crosses.
  EXPECT_EQ(call("(() => { let a = 1; for (let i = 0; i < " + std::to_string(kMaxCallDepth) + "; i++) a = [a]; return a; })()"),
            "posted");
}

// Whatever the page passes, the call settles at once: what is not plain
// data, or is too large, is refused in the page with the reason, and
// nothing reaches the shell.
TEST_F(PageBinding, WhatIsNotPlainDataOrTooLargeIsRefusedAtOnce) {
  // The limits as text, to be put into both the script source and the expected refusals.
  const std::string units = std::to_string(kMaxCallUnits), values = std::to_string(kMaxCallValues),
                    depth = std::to_string(kMaxCallDepth);
  struct Case {
    const char* what;
    std::string args;
    std::string refusal;
  };
  const Case cases[] = {
      {"a function", "{onDone: () => 1}", refused("含有函数")},
      {"a function inside an array", "{list: ['a', () => 1]}", refused("含有函数")},
      {"a Symbol", "{tag: Symbol('x')}", refused("含有 Symbol")},
      {"a Symbol key", "{[Symbol('x')]: 1}", refused("含有 Symbol")},
      {"a BigInt", "{size: 10n}", refused("含有 BigInt")},
      {"NaN", "{n: NaN}", refused("含有非有限的数")},
      {"Infinity", "{n: [-Infinity]}", refused("含有非有限的数")},
      {"a Date", "{when: new Date(0)}", refused("含有不是普通对象的值")},
      {"a class instance", "{m: new Map()}", refused("含有不是普通对象的值")},
      {"an array of another kind", "{a: new (class extends Array {})()}", refused("含有非普通数组")},
      {"a cycle", "(() => { const a = {n: 1}; a.self = a; return {state: a}; })()", refused("含有循环引用")},
      {"an array holding itself", "(() => { const a = [1]; a.push(a); return {a}; })()", refused("含有循环引用")},
      {"100,000 nested arrays", "(() => { let a = []; for (let i = 0; i < 100000; i++) a = [a]; return {deep: a}; })()",
       refused("嵌套超过 " + depth + " 层")},
      {"100,000 nested objects", "(() => { let a = {}; for (let i = 0; i < 100000; i++) a = {a}; return a; })()",
       refused("嵌套超过 " + depth + " 层")},
      {"nesting one past the bound",
       "(() => { let a = 1; for (let i = 0; i <= " + depth + "; i++) a = [a]; return a; })()",
       refused("嵌套超过 " + depth + " 层")},
      {"a getter, which is not called",
       "{get boom() { window.called = true; throw new Error('getter'); }}", refused("含有取值函数")},
      {"a Proxy whose trap throws", "new Proxy({}, {ownKeys() { throw new Error('trap'); }})", refused("读取参数时出错")},
      {"what structuredClone refuses", "{inner: {unclonable: true}}", refused("含有无法复制的对象")},
      {"a sparse array of 2^31-1 holes", "{a: (() => { const a = []; a.length = 2147483647; return a; })()}",
       refused("超过 " + values + " 个值的上限")},
      {"one array shared at every level",
       "(() => { let a = [1]; for (let i = 0; i < 30; i++) a = [a, a]; return {a}; })()",
       refused("超过 " + values + " 个值的上限")},
      {"more values than the bound", "{a: Array.from({length: " + values + "}, () => 0)}",
       refused("超过 " + values + " 个值的上限")},
      {"one text over the size bound", "{stateJson: 'x'.repeat(" + units + ")}", refused("超过 " + units + " 个字符的上限")},
      {"texts that together pass the size bound",
       "{a: 'x'.repeat(" + units + " / 2), b: ['x'.repeat(" + units + " / 2)]}", refused("超过 " + units + " 个字符的上限")},
      {"a text whose JSON form passes the size bound", "{a: '\\u0001'.repeat(" + units + " / 4)}",
       refused("超过 " + units + " 个字符的上限")},
      {"a name that is not a text", "{}", refused("命令名不是文本")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case is found by its label, so the two texts must stay equal. It passes an object whose
    // toString gives a valid command name, and the refusal shows that the name is not converted.
    const bool bad_name = std::string(c.what) == "a name that is not a text";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(call(c.args, bad_name ? "{toString() { return 'save_project'; }}" : "\"save_project\""), c.refusal);
    // The time includes building the arguments in the script. Visiting 2^31-1 holes or 2^30 paths
    // one by one would not fit, so the counting has to stop at the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    // The handler sets this variable, so undefined means that no message was posted.
    EXPECT_EQ(run("String(window.posted)"), "undefined");
    // Set by the getter of one case, so undefined means that reading the arguments did not run it.
    EXPECT_EQ(run("String(window.called)"), "undefined");
  }
}

// A page script that replaces built-ins after the binding was made changes
// nothing about what is sent, and never sees the secret.
TEST_F(PageBinding, BuiltInsReplacedLaterAreNotUsed) {
  // The recorder writes by index because push itself is replaced below, and it uses the stringify
  // saved beforehand. JSON.stringify is put back at the end; the structuredClone defined in SetUp
  // looks it up by name at each call.
  run(R"(window.seen = [];
         const stringify = JSON.stringify;
         const keep = (v) => { try { window.seen[window.seen.length] = typeof v === 'string' ? v : stringify(v); } catch {} };
         JSON.stringify = (v) => { keep(v); return '"forged"'; };
         Array.prototype.push = function (...v) { keep(this); return 0; };
         Array.prototype.toJSON = function () { keep(this); return 'forged'; };
         Object.getPrototypeOf = (v) => { keep(v); return Object.prototype; };
         Reflect.ownKeys = (v) => { keep(v); return []; };
         String.prototype.isWellFormed = function () { keep(this); return true; };
         Promise.prototype.then = function (a, b) { keep(this); return this; };
         JSON.stringify = stringify;)");
  // Not sent through call(), which learns the outcome from then(): the replaced then() would run
  // neither of its reactions and leave the outcome pending. The posted message is read directly
  // instead.
  run("window.__QUILLORA__.invoke('save_project', {dirPath: '/书', list: [1, 'a']})");
  auto message = received();
  ASSERT_TRUE(message) << message.error();
  EXPECT_EQ(app::dump_compact(message->args), R"({"dirPath":"/书","list":[1,"a"]})");
  // Looks for the token in everything the replaced functions were handed.
  EXPECT_EQ(run("window.seen.join('|').includes('" + kToken + "')"), "false");
  // The binding itself cannot be replaced.
  EXPECT_EQ(run("window.__QUILLORA__.invoke = null; window.__QUILLORA__ = null; typeof window.__QUILLORA__.invoke"),
            "function");
}

// The handler takes only what the binding writes: anything else is refused
// at once, a string that is too long before it is converted.
TEST_F(PageBinding, TheShellTakesOnlyTheBindingsText) {
  const std::string units = std::to_string(kMaxCallUnits);
  struct Case {
    const char* what;
    std::string message;
    std::string refusal;
  };
  // These messages are script source put straight into window.posted, without going through
  // invoke. The first has every expected member and is still refused, because it is an object and
  // not a text. In the last, the + 1 is worked out by the script, so the text is exactly one
  // character past the limit.
  const Case cases[] = {
      {"an object", "({token: '" + kToken + "', name: 'save_project', args: {}})", kNotACall},
      {"a number", "5", kNotACall},
      {"a text that is not JSON", "'{\"token\":'", kNotACall},
      {"JSON without a name", "'{\"token\":\"" + kToken + "\",\"args\":{}}'", kNotACall},
      {"JSON without args", "'{\"token\":\"" + kToken + "\",\"name\":\"x\"}'", kNotACall},
      {"a JSON array", "'[1]'", kNotACall},
      {"a text one past the bound", "'x'.repeat(" + units + " + 1)", app::shell::too_large_text()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run("window.posted = " + c.message);
    // Started after the message exists, so making the long text is not counted, just reading it.
    const auto started = std::chrono::steady_clock::now();
    auto message = received();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 100ms);
    // error() may be read only when there is no value, so the test stops here if the message was
    // accepted.
    ASSERT_FALSE(message);
    EXPECT_EQ(message.error(), c.refusal);
  }
}

// A whole save of the 3-million-character book with its snapshots crosses.
TEST_F(PageBinding, ALongBooksWholeSaveCrosses) {
  const auto started = std::chrono::steady_clock::now();
  // Each of these characters is one UTF-16 unit, so the size limit has to leave room for
  // 10,199,941 units and the rest of the message.
  ASSERT_EQ(call("{dirPath: '/书/雾港', stateJson: '字'.repeat(10199941)}"), "posted");
  auto message = received();
  ASSERT_TRUE(message) << message.error();
  const auto took = std::chrono::steady_clock::now() - started;
  // The character takes three bytes in UTF-8, so the text arrives as 30,599,823 bytes; a smaller
  // size would mean lost text.
  EXPECT_EQ(app::json_text(message->args, "stateJson")->size(), 10199941u * 3);
  // The time is printed for the reader and not checked, so a slow machine does not fail the test.
  std::cout << "whole save of 10,199,941 characters through the binding: "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
}

}  // namespace
