/*
 * Checks the JSON helpers: typed reads of record members, the written form, and which texts are
 * read or refused. Most tests parse a literal with parse_json and look at the result through the
 * json_ helpers or dump_compact. Where agreement with the reference parser matters, Json::parse
 * reads the same text and both results are compared. The depth tests build their texts with nested
 * and also look at the reason that read_json gives.
 */
#include <gtest/gtest.h>

#include <functional>

#include "util/json.hpp"

using app::Json;

// A typed read gives a value only when the member already has that kind; nothing is converted. So
// 3000.0 is no integer although it is whole, the string "5" is no number, and 18446744073709551615
// is refused because it does not fit a signed 64-bit integer. Null reads like an absent key.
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
  // 3000.5 is not an integer, so the fallback 100000 comes back rather than a rounded value.
  EXPECT_EQ(app::json_int_or(rec, "f", 100000), 100000);
  EXPECT_EQ(app::json_text_or(Json::array(), "s", "d"), "d");  // a non-object record has every key missing
}

// Keys sort by byte value, so "Z" (0x5A) comes before "createdAt" (0x63), also inside objects held
// in arrays.
TEST(JsonRecord, WritesMembersInKeyByteOrderAtEveryDepth) {
  auto v = *app::parse_json(R"({"updatedAt":"t","author":"a","binder":[{"title":"x","createdAt":"c","Z":1}]})");
  EXPECT_EQ(app::dump_compact(v), R"({"author":"a","binder":[{"Z":1,"createdAt":"c","title":"x"}],"updatedAt":"t"})");
  EXPECT_EQ(app::dump_pretty(*app::parse_json(R"({"b":[],"a":{}})")), "{\n  \"a\": {},\n  \"b\": []\n}");
}

TEST(JsonRecord, BadInputNeverThrows) {
  EXPECT_FALSE(app::parse_json("{").has_value());
  EXPECT_FALSE(app::parse_json("\"\xff\"").has_value());
  // The literal is split because a hex escape takes every hex digit after it: "\xffb" would be one
  // escape. A bad byte already inside a value is written as U+FFFD (EF BF BD), while parsing the
  // same byte is refused.
  Json s = std::string("a\xff" "b");
  EXPECT_EQ(app::dump_compact(s), "\"a\xEF\xBF\xBD" "b\"");
}

// Large texts take a faster parser; every text must read as the reference
// parser reads it (value and number kind), and what it refuses stays refused.
TEST(JsonRecord, ParsesAsTheReferenceParserDoes) {
  // These include the largest unsigned and smallest signed 64-bit integers, a 23-digit number that
  // fits neither, a repeated key, surrogate pairs and a byte-order mark.
  const char* accepted[] = {
      R"({"a":1,"b":-2,"c":1.5,"e":1e3,"f":18446744073709551615,"g":-9223372036854775808})",
      R"({"k":1,"k":2,"z":[true,false,null,"",{}]})",
      R"(["\u4e2d\u6587","\ud83d\ude00","a\"\\\/\b\f\n\r\t","中文 直接"])",
      "\xEF\xBB\xBF{\"bom\":1}",
      R"(  [[[[[]]]]]  )",
      R"("only a string")",
      R"(12345678901234567890123)",
  };
  for (const char* text : accepted) {
    SCOPED_TRACE(text);
    const Json expected = Json::parse(text);
    auto got = app::parse_json(text);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, expected);
    EXPECT_EQ(app::dump_compact(*got), app::dump_compact(expected));
    // Json's equality treats 1 and 1.0 as equal, so the kinds are compared separately, level by
    // level. A std::function lets the lambda call itself; a failed ASSERT inside leaves only the
    // current call.
    std::function<void(const Json&, const Json&)> same_kinds = [&](const Json& a, const Json& b) {
      ASSERT_EQ(a.type(), b.type()) << a.dump() << " / " << b.dump();
      if (a.is_array())
        for (std::size_t i = 0; i < a.size(); ++i) same_kinds(a[i], b[i]);
      if (a.is_object())
        for (auto it = a.begin(); it != a.end(); ++it) same_kinds(it.value(), b.at(it.key()));
    };
    same_kinds(*got, expected);
  }
  // "-0" reads as zero; which integer kind holds it does not show anywhere.
  EXPECT_EQ(*app::parse_json("[-0]"), Json::parse("[-0]"));
  // In order: a trailing comma, a lone surrogate, text after the value, an unclosed array, a raw
  // control character in a string, and empty text.
  const char* refused[] = {R"({"a":1,})", R"(["\ud800"])", R"({"a":1} x)", "[1,2", "\"\x01\"", ""};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(app::parse_json(text).has_value());
  }
}

namespace {

// nested(2, "[", "1", "]") gives "[[1]]". An inner text that is itself a container adds a level of
// its own.
std::string nested(int levels, const std::string& open, const std::string& inner, const std::string& close) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  text += inner;
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

}  // namespace

// Both parsers (the fast one, and the reference one that reads what the fast
// one does not, such as a byte-order mark) stop at the same depth, so no
// value the writers would have to follow thousands of levels down exists.
TEST(JsonRecord, NestingPastTheLimitIsRefusedAtAnyDepth) {
  // Taken from the code under test, so the boundary cases follow when the limit changes.
  const int limit = app::kMaxJsonDepth;
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string text;
    bool read;
  };
  const Case cases[] = {
      {"arrays at the limit", nested(limit, "[", "1", "]"), true},
      {"objects at the limit", nested(limit, "{\"a\":", "1", "}"), true},
      {"at the limit after a byte-order mark", bom + nested(limit, "[", "", "]"), true},
      {"brackets inside a string", "[\"" + std::string(100000, '[') + "\"]", true},
      {"one level past", nested(limit + 1, "[", "", "]"), false},
      {"one level past after a byte-order mark", bom + nested(limit + 1, "{\"a\":", "{}", "}"), false},
      {"100,000 arrays", nested(100000, "[", "", "]"), false},
      {"100,000 objects", nested(100000, "{\"k\":", "null", "}"), false},
      {"100,000 arrays after a byte-order mark", bom + nested(100000, "[", "", "]"), false},
      {"100,000 arrays never closed", std::string(100000, '['), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto value = app::read_json(c.text);
    // Has to be an ASSERT: the lines below read the value or the error according to c.read.
    ASSERT_EQ(value.has_value(), c.read);
    if (c.read) {
      EXPECT_EQ(app::dump_compact(*value), app::dump_compact(Json::parse(c.text)));
    } else if (c.text.back() != '[') {
      // The text that ends in '[' is skipped above because it is both too deep and unfinished, so
      // its reason is left open.
      EXPECT_EQ(value.error(), app::JsonRefusal::kTooDeep);
    }
    EXPECT_EQ(app::parse_json(c.text).has_value(), c.read);
  }
  EXPECT_NE(app::json_too_deep_text().find(std::to_string(limit)), std::string::npos);
}
