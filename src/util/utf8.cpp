/*
 * Decodes, encodes, repairs and trims UTF-8, and finds scripts written without spaces. The
 * repairing, trimming and searching loops all step through the text with the single code point
 * decoder; when it refuses a sequence it leaves the position alone, so each loop must move on or
 * stop by itself. Whole-text validation goes to simdjson instead.
 */
#include "util/utf8.hpp"

#include <simdjson.h>

#include "util/unicode_tables.hpp"

namespace app {

bool is_valid_utf8(std::string_view bytes) { return simdjson::validate_utf8(bytes.data(), bytes.size()); }

// `pos` must be below text.size(), since the lead byte is read without a check. For E4 B8 AD the
// lead gives 4, the next bytes make 0x138 and then 0x4E2D.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t len;
  char32_t cp;
  char32_t min;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    // `min` is the smallest code point that needs this length; C0 80 decodes to 0, below 0x80, and
    // is refused as overlong.
    len = 2, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  // Checked before the loop so that continuation bytes are never read past the end.
  if (pos + len > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < len; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  pos += len;
  return cp;
}

// Does not check its input: the caller must pass a real code point, neither a surrogate nor above
// U+10FFFF. U+00E9 becomes C3 A9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string to_valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    if (decode_utf8(text, pos)) {
      out.append(text.substr(start, pos - start));
    } else {
      out += "\xEF\xBF\xBD";
      // Moves on by one byte only, so a valid sequence right after a bad byte is still found. A
      // cut-off E4 B8 therefore gives two replacement characters.
      ++pos;
    }
  }
  return out;
}

// The result is a view into `text`. Invalid bytes count as content at both ends, so they are kept.
std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    auto c = decode_utf8(text, next);
    if (!c || !unicode::is_white_space(*c)) break;
    begin = next;
  }
  // `end` follows the last content seen while scanning forward, so inner spaces survive; for text
  // that is all white space it stays at `begin` and the result is empty.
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
      // An invalid byte is stepped over, so it does not hide characters after it.
      ++pos;
    } else if (is_cjk(*c)) {
      return true;
    }
  }
  return false;
}

}  // namespace app
