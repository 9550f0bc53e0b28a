#include "app/tray.hpp"

#include <algorithm>
#include <functional>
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

namespace {

// Looks after `delay` whether the page has been quiet for `limit` (or the
// longest wait has passed) and quits then; otherwise looks again when it
// would have been quiet that long.
void quit_when_quiet(AppHandle& app, std::chrono::milliseconds limit, std::chrono::milliseconds delay,
                     std::chrono::milliseconds waited, const std::function<void()>& quit,
                     const std::shared_ptr<bool>& quitting) {
  app.run_later(delay, [&app, limit, delay, waited, quit, quitting] {
    if (*quitting) return;
    const auto quiet = app.page_quiet_for();
    const auto now = waited + delay;
    if (quiet >= limit || now >= kQuitLongestWait) return quit();
    quit_when_quiet(app, limit, std::min(limit - quiet, kQuitLongestWait - now), now, quit, quitting);
  });
}

}  // namespace

void quit_after_flush(AppHandle& app, std::chrono::milliseconds limit) {
  // Whichever comes first quits: the page's answer, or `limit` in which the
  // page neither sent a command nor had folder work running. A page that is
  // still handing over a long book's save is waited for; one that hangs is not.
  auto quitting = std::make_shared<bool>(false);
  std::function<void()> quit = [&app, quitting] {
    if (!std::exchange(*quitting, true)) app.exit(0);
  };
  quit_when_quiet(app, limit, limit, std::chrono::milliseconds(0), quit, quitting);
  app.flush_page(quit);
}

void on_tray_icon_event(AppHandle& app, const TrayIconEvent& event) {
  if (event.button != MouseButton::Left) return;
  const bool released_click = event.kind == TrayIconEvent::Kind::Click && event.state == ButtonState::Up;
  if (released_click || event.kind == TrayIconEvent::Kind::DoubleClick) focus_main_window(app);
}

}  // namespace app
