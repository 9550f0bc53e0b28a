#pragma once
#include "app/tray.hpp"
#include "shell/app_context.hpp"
#include "shell/app_handle.hpp"

namespace app {
// The setup step, run once the main window exists: puts the icon in the
// tray. A tray failure is logged and start-up goes on; always succeeds.
Status setup(AppHandle& app, const AppContext& ctx, TrayBuilder& tray);
}  // namespace app
