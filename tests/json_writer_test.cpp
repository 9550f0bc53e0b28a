/*
 * Compares append_json with the JSON library's own dump, byte for byte, in compact form (indent
 * -1) and with an indent of 2. Both go through small wrappers that take the same value and indent.
 * Fixed values cover chosen edge cases; random_value then builds 500 nested ones.
 */
#include <gtest/gtest.h>

#include <random>

#include "util/json_writer.hpp"

using app::Json;

namespace {

// The replace handler writes invalid UTF-8 as U+FFFD; the default one would throw.
std::string library_dump(const Json& v, int indent) { return v.dump(indent, ' ', false, Json::error_handler_t::replace); }

std::string ours(const Json& v, int indent) {
  std::string out;
  app::append_json(out, v, indent);
  return out;
}

// A random string of ASCII, escapes, multi-byte characters and (sometimes)
// invalid bytes, long enough to cross several 8-byte words.
std::string random_text(std::mt19937& rng, bool allow_invalid) {
  const char* pieces[] = {"a", "Z", " ", "\"", "\\", "\n", "\t", "\x01", "\x1f", "\x7f", "/", "中", "文", "é", "😀", "〇"};
  std::uniform_int_distribution<int> len(0, 40), pick(0, std::size(pieces) - 1), bad(0, 30);
  std::string s;
  for (int n = len(rng); n > 0; --n) {
    s += pieces[pick(rng)];
    if (allow_invalid && bad(rng) == 0) s += "\xe4\xb8";  // a cut sequence
  }
  return s;
}

Json random_value(std::mt19937& rng, int depth) {
  // Below depth 3 only kinds 0 to 5 are drawn, which hold no children, so the recursion ends.
  std::uniform_int_distribution<int> kind(0, depth > 3 ? 5 : 7);
  switch (kind(rng)) {
    case 0: return nullptr;
    case 1: return rng() % 2 == 0;
    case 2: return static_cast<std::int64_t>(rng()) - 2147483648LL;
    case 3: return static_cast<double>(rng()) / 7.0;
    // At most 4 below the 64-bit maximum, so the number fits no signed integer.
    case 4: return std::numeric_limits<std::uint64_t>::max() - rng() % 5;
    case 5: return random_text(rng, true);
    case 6: {
      Json a = Json::array();
      for (int n = rng() % 4; n > 0; --n) a.push_back(random_value(rng, depth + 1));
      return a;
    }
    default: {
      Json o = Json::object();
      for (int n = rng() % 4; n > 0; --n) o[random_text(rng, false)] = random_value(rng, depth + 1);
      return o;
    }
  }
}

}  // namespace

TEST(JsonWriter, WritesWhatTheLibraryWrites) {
  // The quote falls at byte 1000 and the backslash at 1008, both multiples of 8. The
  // control-character string needs its length of 16 because it starts with a zero byte.
  const Json fixed[] = {
      Json::object(),
      Json::array(),
      *app::parse_json(R"({"b":[],"a":{},"c":[{}, [], null, true, 1.5, -0.0, 1e300, 12345678901234567890]})"),
      std::string(1000, 'x') + "\"" + std::string(7, 'y') + "\\",
      std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16),
      std::string("ab\xff" "cd\xc3"),
      "第一章\n\n　　正文“引号”，\t完。",
  };
  for (const Json& v : fixed) {
    for (int indent : {-1, 2}) EXPECT_EQ(ours(v, indent), library_dump(v, indent)) << library_dump(v, -1);
  }
  // The fixed seed repeats the same values on each run, so a reported case number can be found
  // again.
  std::mt19937 rng(7);
  for (int i = 0; i < 500; ++i) {
    Json v = random_value(rng, 0);
    for (int indent : {-1, 2}) ASSERT_EQ(ours(v, indent), library_dump(v, indent)) << "case " << i;
  }
}
