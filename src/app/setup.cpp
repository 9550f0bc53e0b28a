#include "app/setup.hpp"

#include "app/startup_log.hpp"

namespace app {

namespace {
Status create_tray(AppHandle& app, const AppContext& ctx, TrayBuilder& tray) {
  TraySpec spec;
  spec.id = "main-tray";
  spec.tooltip = "Quillora";
  spec.menu = tray_menu();
  auto image = tray_image(ctx);
  if (!image) return fail(image.error());
  spec.image = std::move(*image);
  spec.menu_on_left_click = false;
  return tray.build(spec, app);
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
