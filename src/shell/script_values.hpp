#pragma once
// Values of the page's script as JSON records, and JSON records as script
// values, converted member by member. A project of millions of characters
// crosses the bridge as one string: converting it directly keeps it from
// being escaped into a JSON text and parsed again on each side.
#include <cstddef>
#include <optional>

#include "util/json.hpp"

typedef struct _JSCValue JSCValue;
typedef struct _JSCContext JSCContext;

namespace app::shell {

// Nesting deeper than this is refused rather than followed.
inline constexpr int kMaxScriptDepth = 64;
// A value made of more values than this is refused: one array shared at
// every level of a shallow value stands for more values than any memory
// holds.
inline constexpr std::size_t kMaxScriptValues = 1'000'000;

// The record a page value stands for, as the page's JSON.stringify would
// give it for plain data: strings, finite numbers (whole ones as integers),
// booleans, null, arrays and objects with their enumerable members;
// undefined members are left out, and anything else is null. Nothing when
// the value nests deeper than kMaxScriptDepth, holds itself (a cycle), or
// is made of more than kMaxScriptValues values.
std::optional<Json> json_from_script(JSCValue* value);

// A new script value in `context` for a record (a new reference). Text that
// is not valid UTF-8 has its invalid bytes replaced by U+FFFD.
JSCValue* script_from_json(JSCContext* context, const Json& value);

}  // namespace app::shell
