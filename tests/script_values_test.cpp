#include <gtest/gtest.h>

#include <jsc/jsc.h>

#include "shell/script_values.hpp"

namespace {

using app::Json;

// A script engine context of its own per test; values are evaluated in it.
class ScriptValues : public ::testing::Test {
 protected:
  void SetUp() override { context_ = jsc_context_new(); }
  void TearDown() override { g_object_unref(context_); }

  JSCValue* eval(const std::string& code) { return jsc_context_evaluate(context_, code.c_str(), -1); }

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
  JSCValue* same = eval("big === '汉'.repeat(1000000)");
  EXPECT_TRUE(jsc_value_to_boolean(same));
  g_object_unref(same);
}

}  // namespace
