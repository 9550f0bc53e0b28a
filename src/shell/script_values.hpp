#pragma once
// JSON records as values of the page's script, converted member by member.
// A project of millions of characters crosses the bridge as one string:
// converting it directly keeps it from being escaped into a JSON text and
// parsed again on the page's side. (What the page sends is a JSON text its
// binding writes, see page_binding.hpp.)
#include "util/json.hpp"

typedef struct _JSCValue JSCValue;
typedef struct _JSCContext JSCContext;

namespace app::shell {

// A new script value in `context` for a record (a new reference). Text that
// is not valid UTF-8 has its invalid bytes replaced by U+FFFD.
JSCValue* script_from_json(JSCContext* context, const Json& value);

}  // namespace app::shell
