#include "commands/utf8_text.hpp"

#include "util/unicode_tables.hpp"

namespace app::commands {

std::string lossy_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = pos;
    if (decode_utf8(text, pos)) {
      out.append(text.substr(start, pos - start));
    } else {
      out.append("\xEF\xBF\xBD");
      ++pos;
    }
  }
  return out;
}


std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    auto c = decode_utf8(text, next);
    if (!c || !unicode::is_white_space(*c)) break;
    begin = next;
  }
  std::size_t end = begin;
  std::size_t pos = begin;
  while (pos < text.size()) {
    auto c = decode_utf8(text, pos);
    if (!c) {
      ++pos;
      end = pos;
    } else if (!unicode::is_white_space(*c)) {
      end = pos;
    }
  }
  return text.substr(begin, end - begin);
}

bool is_cjk(char32_t c) {
  struct Range { char32_t first, last; };
  static constexpr Range kRanges[] = {
      {0x1100, 0x11FF},    // Hangul Jamo
      {0x2E80, 0x2FDF},    // CJK and Kangxi radicals
      {0x3005, 0x3007},    // 々 〆 〇
      {0x3021, 0x3029},    // Hangzhou numerals
      {0x3040, 0x30FF},    // Hiragana, Katakana
      {0x3100, 0x312F},    // Bopomofo
      {0x3130, 0x318F},    // Hangul compatibility Jamo
      {0x31A0, 0x31BF},    // Bopomofo extended
      {0x31F0, 0x31FF},    // Katakana phonetic extensions
      {0x3400, 0x4DBF},    // CJK extension A
      {0x4E00, 0x9FFF},    // CJK unified ideographs
      {0xA960, 0xA97F},    // Hangul Jamo extended A
      {0xAC00, 0xD7FF},    // Hangul syllables, Jamo extended B
      {0xF900, 0xFAFF},    // CJK compatibility ideographs
      {0xFF66, 0xFF9F},    // half-width Katakana
      {0x20000, 0x3FFFF},  // ideographic planes
  };
  for (const auto& r : kRanges) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

bool contains_cjk(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto c = decode_utf8(text, pos);
    if (!c) {
      ++pos;
    } else if (is_cjk(*c)) {
      return true;
    }
  }
  return false;
}

}  // namespace app::commands
