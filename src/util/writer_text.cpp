#include "util/writer_text.hpp"

#include <cstdint>

#include "util/utf8.hpp"

namespace app {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Where the tag that starts at `start` ends (one past its '>'), or npos when
// the '<' there starts no tag. A '>' inside a quoted attribute value does not
// end the tag; a tag with an unbalanced quote ends at its first '>'.
std::size_t tag_end(std::string_view text, std::size_t start) {
  if (start + 1 >= text.size()) return std::string_view::npos;
  const char next = text[start + 1];
  if (!is_ascii_letter(next) && next != '/' && next != '!' && next != '?') return std::string_view::npos;
  char quote = 0;
  bool after_equals = false;
  for (std::size_t i = start + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '>') return i + 1;
    if ((c == '"' || c == '\'') && after_equals) quote = c;
    if (c == '=') after_equals = true;
    else if (c != ' ' && c != '\t' && c != '\n') after_equals = false;
  }
  auto first = text.find('>', start);
  return first == std::string_view::npos ? first : first + 1;
}

bool is_break_tag(std::string_view tag) {
  if (tag.size() < 4) return false;
  return (tag[1] == 'b' || tag[1] == 'B') && (tag[2] == 'r' || tag[2] == 'R') &&
         (tag[3] == '>' || tag[3] == ' ' || tag[3] == '/');
}

// Pass 1: tags out (breaks as line feeds), markers out, line-start prefixes
// out. Character references are still encoded here, so nothing the writer
// typed can look like markup.
std::string without_markup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool line_start = true;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (line_start) {
      std::size_t hashes = 0;
      while (i + hashes < text.size() && text[i + hashes] == '#' && hashes < 4) ++hashes;
      if (hashes >= 1 && hashes <= 3 && i + hashes < text.size() && text[i + hashes] == ' ') {
        i += hashes + 1;
        line_start = false;
        continue;
      }
      if (c == '>') {
        i += (i + 1 < text.size() && text[i + 1] == ' ') ? 2 : 1;
        line_start = false;
        continue;
      }
    }
    line_start = false;
    if (c == '<') {
      const std::size_t end = tag_end(text, i);
      if (end != std::string_view::npos) {
        if (is_break_tag(text.substr(i, end - i))) {
          out += '\n';
          line_start = true;
        }
        i = end;
        continue;
      }
    } else if (c == '*') {
      ++i;
      continue;
    } else if (c == '=' && i + 1 < text.size() && text[i + 1] == '=') {
      i += 2;
      continue;
    } else if (c == '\n') {
      line_start = true;
    }
    out += c;
    ++i;
  }
  return out;
}

struct Named {
  std::string_view name;
  char32_t code;
};
constexpr Named kNamed[] = {{"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''}, {"nbsp", 0xA0}};

// The code point of the reference that starts at `at` ('&') and its length,
// or 0 when none starts there.
std::pair<char32_t, std::size_t> reference_at(std::string_view text, std::size_t at) {
  const std::size_t semi = text.find(';', at + 1);
  if (semi == std::string_view::npos || semi - at > 12) return {0, 0};
  std::string_view body = text.substr(at + 1, semi - at - 1);
  if (body.size() >= 2 && body[0] == '#') {
    const bool hex = body[1] == 'x' || body[1] == 'X';
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return {0, 0};
    std::uint32_t value = 0;
    for (char d : digits) {
      int digit = d >= '0' && d <= '9'                ? d - '0'
                  : hex && d >= 'a' && d <= 'f'       ? d - 'a' + 10
                  : hex && d >= 'A' && d <= 'F'       ? d - 'A' + 10
                                                      : -1;
      if (digit < 0) return {0, 0};
      value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
      if (value > 0x10FFFF) return {0, 0};
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return {0xFFFD, semi - at + 1};
    return {value, semi - at + 1};
  }
  for (const auto& named : kNamed)
    if (body == named.name) return {named.code, semi - at + 1};
  return {0, 0};
}

std::string decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      auto [code, length] = reference_at(text, i);
      if (length > 0) {
        append_utf8(out, code);
        i += length;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace

std::string writer_text(std::string_view stored) { return decoded(without_markup(stored)); }

}  // namespace app
