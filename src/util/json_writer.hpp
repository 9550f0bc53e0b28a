#pragma once
// Appends JSON text to a string, byte for byte as dump_compact and
// dump_pretty write it (members in key order, non-ASCII as UTF-8, invalid
// UTF-8 replaced), with a fast path for long strings: whole projects of
// manuscript text go through here.
#include <string>
#include <string_view>

#include "util/json.hpp"

namespace app {

// A quoted, escaped JSON string.
void append_json_string(std::string& out, std::string_view text);

// A whole value: compact when indent < 0, else pretty with `indent` spaces
// per level (depth is the current level). It recurses once per level: every
// value comes from a reader that refuses nesting past kMaxJsonDepth.
void append_json(std::string& out, const Json& value, int indent = -1, int depth = 0);

}  // namespace app
