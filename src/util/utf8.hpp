#pragma once
// Decoding UTF-8 one code point at a time.
#include <cstddef>
#include <optional>
#include <string_view>

namespace app {

// Decodes the code point that starts at `pos` and advances `pos` past it;
// nullopt (and `pos` unchanged) for an invalid or truncated sequence.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos);

}  // namespace app
