#pragma once
// The application configuration: fixed at build time, built once per
// process on the context thread and read by the shell afterwards.
#include "shell/app_context.hpp"

namespace app {

// The whole configuration; fixed data, never fails.
AppContext build_app_context();

// The content security policy sent with every embedded file.
extern const char* const kContentSecurityPolicy;

}  // namespace app
