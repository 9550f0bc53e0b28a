#include "app/tray.hpp"

#include <utility>

#include "app/builtin_icon.hpp"
#include "app/image.hpp"
#include "app/window_events.hpp"

namespace app {

std::vector<TrayMenuEntry> tray_menu() {
  return {{"show_main_window", "显示主窗口", true}, {"", "", true}, {"quit_app", "退出程序", true}};
}

Result<RgbaImage> tray_image(const AppContext& ctx) {
  if (ctx.window_icon) return *ctx.window_icon;
  return decode_png(builtin_icon_png());
}

void on_tray_menu_event(AppHandle& app, std::string_view id) {
  if (id == "quit_app")
    quit_after_flush(app);
  else if (id == "show_main_window")
    focus_main_window(app);
}

void quit_after_flush(AppHandle& app, std::chrono::milliseconds limit) {
  // Whichever comes first, the page's answer or the time limit, quits.
  auto quit = [&app, quitting = std::make_shared<bool>(false)] {
    if (!std::exchange(*quitting, true)) app.exit(0);
  };
  app.run_later(limit, quit);
  app.flush_page(quit);
}

void on_tray_icon_event(AppHandle& app, const TrayIconEvent& event) {
  if (event.button != MouseButton::Left) return;
  const bool released_click = event.kind == TrayIconEvent::Kind::Click && event.state == ButtonState::Up;
  if (released_click || event.kind == TrayIconEvent::Kind::DoubleClick) focus_main_window(app);
}

}  // namespace app
