#pragma once
// Decoding UTF-8 one code point at a time.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// Decodes the code point that starts at `pos` and advances `pos` past it;
// nullopt (and `pos` unchanged) for an invalid or truncated sequence.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos);

// The text with every byte that does not start a valid sequence replaced by
// U+FFFD; valid text comes back unchanged.
std::string to_valid_utf8(std::string_view text);

}  // namespace app
