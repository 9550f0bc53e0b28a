#pragma once
// UTF-8 text: validating, decoding and encoding one code point at a time,
// repairing invalid bytes, trimming Unicode white space, and recognising
// the scripts written without spaces between words.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF). Vectorised: whole manuscripts go through here.
bool is_valid_utf8(std::string_view bytes);

// Decodes the code point that starts at `pos` and advances `pos` past it;
// nullopt (and `pos` unchanged) for an invalid or truncated sequence.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos);

// Appends the UTF-8 bytes of one code point.
void append_utf8(std::string& out, char32_t c);

// The text with every byte that does not start a valid sequence replaced by
// U+FFFD; valid text comes back unchanged.
std::string to_valid_utf8(std::string_view text);

// The text without Unicode White_Space at either end.
std::string_view trim_unicode_space(std::string_view text);

// Han ideographs, kana, Hangul and Bopomofo: scripts written without spaces
// between words, which the word tokenizer of the search index keeps as one
// token.
bool is_cjk(char32_t c);
bool contains_cjk(std::string_view text);

}  // namespace app
