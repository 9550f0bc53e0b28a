#include <gtest/gtest.h>

#include "util/json.hpp"

using app::Json;

TEST(JsonRecord, PresenceRulesPerType) {
  auto rec = *app::parse_json(R"({"s":"x","n":5,"neg":-3,"f":3000.5,"fz":3000.0,"big":18446744073709551615,
    "b":true,"nul":null,"arr":[],"obj":{},"num_s":"5"})");
  struct Case { const char* key; bool text, integer, boolean; };
  const Case cases[] = {
    {"s", true, false, false},     {"n", false, true, false},   {"neg", false, true, false},
    {"f", false, false, false},    {"fz", false, false, false}, {"big", false, false, false},
    {"b", false, false, true},     {"nul", false, false, false}, {"arr", false, false, false},
    {"obj", false, false, false},  {"num_s", true, false, false}, {"absent", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(app::json_text(rec, c.key).has_value(), c.text);
    EXPECT_EQ(app::json_int(rec, c.key).has_value(), c.integer);
    EXPECT_EQ(app::json_bool(rec, c.key).has_value(), c.boolean);
  }
  EXPECT_EQ(app::json_int_or(rec, "neg", 0), -3);
  EXPECT_EQ(app::json_int_or(rec, "f", 100000), 100000);
  EXPECT_EQ(app::json_text_or(Json::array(), "s", "d"), "d");  // a non-object record has every key missing
}

TEST(JsonRecord, WritesMembersInKeyByteOrderAtEveryDepth) {
  auto v = *app::parse_json(R"({"updatedAt":"t","author":"a","binder":[{"title":"x","createdAt":"c","Z":1}]})");
  EXPECT_EQ(app::dump_compact(v), R"({"author":"a","binder":[{"Z":1,"createdAt":"c","title":"x"}],"updatedAt":"t"})");
  EXPECT_EQ(app::dump_pretty(*app::parse_json(R"({"b":[],"a":{}})")), "{\n  \"a\": {},\n  \"b\": []\n}");
}

TEST(JsonRecord, BadInputNeverThrows) {
  EXPECT_FALSE(app::parse_json("{").has_value());
  EXPECT_FALSE(app::parse_json("\"\xff\"").has_value());
  Json s = std::string("a\xff" "b");
  EXPECT_EQ(app::dump_compact(s), "\"a\xEF\xBF\xBD" "b\"");
}
