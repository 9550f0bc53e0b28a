#include <gtest/gtest.h>

#include <jsc/jsc.h>

#include <chrono>

#include "shell/script_values.hpp"

namespace {

using app::Json;

// A script engine context of its own per test; values are evaluated in it.
class ScriptValues : public ::testing::Test {
 protected:
  void SetUp() override { context_ = jsc_context_new(); }
  void TearDown() override { g_object_unref(context_); }

  JSCValue* eval(const std::string& code) { return jsc_context_evaluate(context_, code.c_str(), -1); }

  std::optional<Json> from_script(const std::string& code) {
    JSCValue* value = eval("(" + code + ")");
    auto json = app::shell::json_from_script(value);
    g_object_unref(value);
    return json;
  }

  // The page's own JSON text of a record made by script_from_json.
  std::string stringified(const Json& record) {
    JSCValue* value = app::shell::script_from_json(context_, record);
    jsc_context_set_value(context_, "made", value);
    g_object_unref(value);
    JSCValue* text = eval("JSON.stringify(made)");
    gchar* chars = jsc_value_to_string(text);
    std::string out = chars;
    g_free(chars);
    g_object_unref(text);
    return out;
  }

  JSCContext* context_ = nullptr;
};

TEST_F(ScriptValues, PageValuesBecomeTheRecordsTheirJsonTextWouldGive) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({token: "t", name: "save_project", args: {dirPath: "/书/甲", stateJson: "{\"a\":1}"}})",
       R"({"args":{"dirPath":"/书/甲","stateJson":"{\"a\":1}"},"name":"save_project","token":"t"})"},
      {"{code: 3, ratio: 0.5, big: 1e300, on: true, off: false, none: null}",
       R"({"big":1e+300,"code":3,"none":null,"off":false,"on":true,"ratio":0.5})"},
      {"{skipped: undefined, fn: function () {}, kept: 1}", R"({"kept":1})"},
      {"[1, \"二\", [3], {}, undefined, NaN]", R"([1,"二",[3],{},null,null])"},
      {"\"a\\u0000b\"", "\"a\\u0000b\""},
      {"\"\\ud83d\\ude00 and a lone \\ud800\"", "\"😀 and a lone \xEF\xBF\xBD\""},
      // The engine's own conversion would stop at the unpaired surrogate and lose the rest.
      {"\"前\\udc00后 and the rest\"", "\"前\xEF\xBF\xBD后 and the rest\""},
  };
  for (const auto& [code, expected] : cases) {
    SCOPED_TRACE(code);
    auto json = from_script(code);
    ASSERT_TRUE(json);
    EXPECT_EQ(app::dump_compact(*json), expected);
  }
}

TEST_F(ScriptValues, AValueNestedTooDeepIsRefused) {
  std::string deep = "1";
  for (int i = 0; i <= app::shell::kMaxScriptDepth; ++i) deep = "[" + deep + "]";
  EXPECT_FALSE(from_script(deep));
  std::string fits = "1";
  for (int i = 0; i < app::shell::kMaxScriptDepth; ++i) fits = "[" + fits + "]";
  EXPECT_TRUE(from_script(fits));
}

// Whatever the page sends, the conversion ends soon with an answer: a value
// far too deep, one that holds itself, or one array shared at every level
// (2^40 values when written out) is refused.
TEST_F(ScriptValues, ValuesThatCannotCrossAreRefusedQuickly) {
  const std::pair<const char*, const char*> cases[] = {
      {"100,000 nested arrays", "(() => { let a = []; for (let i = 0; i < 100000; i++) a = [a]; return a; })()"},
      {"100,000 nested objects", "(() => { let a = {}; for (let i = 0; i < 100000; i++) a = {a}; return a; })()"},
      {"an object holding itself twice", "(() => { const a = {n: 1}; a.x = a; a.y = a; return {args: a}; })()"},
      {"an array holding itself", "(() => { const a = [1]; a.push(a, a); return a; })()"},
      {"one array shared at every level",
       "(() => { let a = [1]; for (let i = 0; i < 40; i++) a = [a, a]; return {name: 'x', args: a}; })()"},
      {"more values than the limit", "Array.from({length: 1100000}, () => 0)"},
  };
  for (const auto& [name, code] : cases) {
    SCOPED_TRACE(name);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(from_script(code));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  }
  // The same value twice side by side is no cycle.
  EXPECT_EQ(app::dump_compact(*from_script("(() => { const a = [1]; return {x: a, y: [a, a]}; })()")),
            R"({"x":[1],"y":[[1],[1]]})");
}

TEST_F(ScriptValues, RecordsReachThePageUnchanged) {
  const Json record = {
      {"text", "雨夜\n\"引号\"\\"}, {"n", 42}, {"f", 2.5}, {"yes", true}, {"nothing", nullptr},
      {"list", Json::array({1, "二", Json::object()})},
  };
  EXPECT_EQ(stringified(record), app::dump_compact(record));
  // Bytes that are not UTF-8 arrive as replacement characters, not as a lost text.
  EXPECT_EQ(stringified(Json("ab\xff" "c")), "\"ab\xEF\xBF\xBD" "c\"");
  EXPECT_EQ(stringified(Json(std::string("a\0b", 3))), "\"a\\u0000b\"");
}

TEST_F(ScriptValues, AManuscriptOfMillionsOfCharactersCrossesWhole) {
  std::string text;
  for (int i = 0; i < 1'000'000; ++i) text += "汉";
  JSCValue* value = app::shell::script_from_json(context_, text);
  jsc_context_set_value(context_, "big", value);
  g_object_unref(value);
  JSCValue* length = eval("big.length");
  EXPECT_EQ(jsc_value_to_int32(length), 1'000'000);
  g_object_unref(length);
  auto back = from_script("big");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->get_ref<const std::string&>(), text);
}

}  // namespace
