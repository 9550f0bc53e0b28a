/*
 * Builds JSON text by appending to a string the caller owns. Containers recurse one level per
 * nested value, while keys and string values go through a validity check that picks between a
 * block-wise escaper and the library's replacing dump. Numbers, booleans and null are left to the
 * library, so the output stays the same as its own dump.
 */
#include "util/json_writer.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "util/utf8.hpp"

namespace app {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Whether any byte of the word is a control character, '"' or '\'.
inline bool word_needs_escape(std::uint64_t w) {
  // Subtracting one from each byte sets the high bit of a zero byte, and the XOR below turns a
  // wanted character into zero. A borrow can mark a higher byte wrongly, but only above a real
  // match, so the yes-or-no answer stays exact.
  auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  // The `~w` drops bytes from 0x80 up, so UTF-8 lead and continuation bytes never count as control
  // characters.
  std::uint64_t below_space = (w - kOnes * 0x20) & ~w & kHighs;
  return (below_space | has_zero(w ^ (kOnes * '"')) | has_zero(w ^ (kOnes * '\\'))) != 0;
}

inline bool byte_needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

void append_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default: {
      static const char hex[] = "0123456789abcdef";
      char buf[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
      out.append(buf, 6);
    }
  }
}

void append_indent(std::string& out, int spaces) { out.append(static_cast<std::size_t>(spaces), ' '); }

void append_valid_json_string(std::string& out, std::string_view text) {
  out += '"';
  const char* p = text.data();
  const std::size_t n = text.size();
  // `done` marks the first byte not yet written and `i` the scan position. For ab"c the quote at 2
  // flushes ab, sets done to 3, and the final append writes c.
  std::size_t done = 0, i = 0;
  while (i < n) {
    // Runs without a byte to escape are copied as they are; they are
    // found 32 bytes, then 8 bytes at a time.
    while (i + 32 <= n) {
      std::uint64_t w[4];
      std::memcpy(w, p + i, 32);
      if (word_needs_escape(w[0]) || word_needs_escape(w[1]) || word_needs_escape(w[2]) || word_needs_escape(w[3]))
        break;
      i += 32;
    }
    while (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (word_needs_escape(w)) break;
      i += 8;
    }
    // Steps over at most 8 bytes, which passes the byte that stopped the word loops or finishes a
    // short tail, then the fast loops resume.
    for (const std::size_t end = std::min(n, i + 8); i < end; ++i) {
      auto c = static_cast<unsigned char>(p[i]);
      if (!byte_needs_escape(c)) continue;
      out.append(p + done, i - done);
      append_escape(out, c);
      done = i + 1;
    }
  }
  out.append(p + done, n - done);
  out += '"';
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  // The fast path copies bytes unchecked, so validity has to be settled first.
  if (is_valid_utf8(text)) {
    append_valid_json_string(out, text);
  } else {
    // Rare: let the library apply its replacement rules.
    out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

// With indent 2, {"a":[1]} puts "a" after 2 spaces, 1 after 4, and the closing brackets at 2 and
// 0. Empty containers stay on one line in both forms.
void append_json(std::string& out, const Json& value, int indent, int depth) {
  switch (value.type()) {
    case Json::value_t::object: {
      if (value.empty()) {
        out += "{}";
        return;
      }
      out += indent < 0 ? "{" : "{\n";
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += indent < 0 ? "," : ",\n";
        first = false;
        if (indent >= 0) append_indent(out, (depth + 1) * indent);
        append_json_string(out, it.key());
        out += indent < 0 ? ":" : ": ";
        append_json(out, it.value(), indent, depth + 1);
      }
      if (indent >= 0) {
        out += '\n';
        append_indent(out, depth * indent);
      }
      out += '}';
      return;
    }
    case Json::value_t::array: {
      if (value.empty()) {
        out += "[]";
        return;
      }
      out += indent < 0 ? "[" : "[\n";
      bool first = true;
      for (const Json& element : value) {
        if (!first) out += indent < 0 ? "," : ",\n";
        first = false;
        if (indent >= 0) append_indent(out, (depth + 1) * indent);
        append_json(out, element, indent, depth + 1);
      }
      if (indent >= 0) {
        out += '\n';
        append_indent(out, depth * indent);
      }
      out += ']';
      return;
    }
    case Json::value_t::string:
      append_json_string(out, value.get_ref<const std::string&>());
      return;
    default:  // null, booleans, numbers: the library's own text
      out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
  }
}

}  // namespace app
