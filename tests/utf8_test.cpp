#include <gtest/gtest.h>

#include <string>

#include "util/utf8.hpp"

TEST(Utf8, ValidatesStrictly) {
  struct Case { std::string bytes; bool valid; };
  const Case cases[] = {
      {"", true}, {"abc", true}, {"中文😀", true},
      {"\xc0\xaf", false},          // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"\xe4\xb8", false},          // cut
      {"\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(app::is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

// Every encoded length, at both ends of its range, decodes back to itself.
TEST(Utf8, EncodesWhatItDecodes) {
  for (char32_t c : {U'\0', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFF', U'\x10000', U'\x10FFFF', U'书'}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    std::string bytes;
    app::append_utf8(bytes, c);
    EXPECT_TRUE(app::is_valid_utf8(bytes));
    std::size_t pos = 0;
    EXPECT_EQ(app::decode_utf8(bytes, pos), c);
    EXPECT_EQ(pos, bytes.size());
  }
}

TEST(Utf8, RepairsAndTrims) {
  EXPECT_EQ(app::to_valid_utf8("a\xff" "b\xe4\xb8"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(app::to_valid_utf8("中文"), "中文");

  struct Case { std::string text, trimmed; };
  const Case cases[] = {
      {"\u3000 第一章\t\n", "第一章"},        // ideographic space is white space
      {"  a b  ", "a b"},
      {"\xff  ", "\xff"},                       // an invalid byte is kept, not trimmed
      {" \xe4\xb8 x", "\xe4\xb8 x"},
      {" \u3000 ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(app::trim_unicode_space(c.text), c.trimmed) << testing::PrintToString(c.text);
}

TEST(Utf8, FindsScriptsWrittenWithoutSpaces) {
  EXPECT_TRUE(app::contains_cjk("chapter 第一"));
  EXPECT_TRUE(app::contains_cjk("\xff" "ひらがな"));  // past an invalid byte
  EXPECT_TRUE(app::contains_cjk("한국어"));
  EXPECT_FALSE(app::contains_cjk("Chapter one, élan"));
  EXPECT_FALSE(app::contains_cjk("\u3000"));  // ideographic space is no ideograph
}
