/*
 * Assembles the tray icon from a fixed id and tooltip, the tray menu and the configured image,
 * hands it to the builder and logs the outcome.
 */
#include "app/setup.hpp"

#include "platform/startup_log.hpp"

namespace app {

namespace {
Status create_tray(AppHandle& app, const AppContext& ctx, TrayBuilder& tray) {
  TrayIcon icon;
  icon.id = "main-tray";
  icon.tooltip = "Quillora";
  icon.menu = tray_menu();
  auto image = tray_image(ctx);
  // Without an image the builder is never called; the error goes up to setup, which only logs it.
  if (!image) return fail(image.error());
  icon.image = std::move(*image);
  icon.menu_on_left_click = false;
  return tray.build(icon, app);
}
}  // namespace

Status setup(AppHandle& app, const AppContext& ctx, TrayBuilder& tray) {
  log_startup("setup: begin");
  log_startup("setup: creating tray icon");
  if (auto made = create_tray(app, ctx, tray))
    log_startup("setup: tray icon OK");
  else
    log_startup("setup: tray icon FAILED (non-fatal): " + made.error());
  log_startup("setup: complete");
  return {};
}

}  // namespace app
