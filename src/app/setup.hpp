#pragma once
#include "app/app_handle.hpp"
#include "app/config.hpp"
#include "app/tray.hpp"

namespace app {
// The setup step, run once the main window exists: puts the icon in the
// tray. A tray failure is logged and start-up goes on; always succeeds.
Status setup(AppHandle& app, const AppContext& ctx, TrayBuilder& tray);
}  // namespace app
