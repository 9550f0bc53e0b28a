#pragma once
// The `app` URI scheme: app://main/<path> serves the embedded page's files,
// decompressed, with their content type and the content security policy.
#include "shell/app_context.hpp"

typedef struct _WebKitWebContext WebKitWebContext;

namespace app::shell {

// Registers the scheme on `context` as a secure one (so the page is a
// secure context: crypto.randomUUID, the clipboard). `ctx` must outlive it.
void register_app_scheme(WebKitWebContext* context, const AppContext& ctx);

}  // namespace app::shell
