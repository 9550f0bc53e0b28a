#pragma once
// Small UTF-8 helpers of the project operations: trimming Unicode white
// space, repairing path texts for display and recognising CJK characters in
// a search query.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "util/utf8.hpp"

namespace app::commands {

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view text);

// The text without Unicode White_Space at either end.
std::string_view trim_unicode_space(std::string_view text);

// Han ideographs, kana, Hangul and Bopomofo: scripts written without spaces
// between words, which the word tokenizer of the index keeps as one token.
bool is_cjk(char32_t c);
bool contains_cjk(std::string_view text);

}  // namespace app::commands
