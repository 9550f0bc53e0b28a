#pragma once
// The tray icon: its menu, its image and the handlers of its events.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app_context.hpp"
#include "shell/app_handle.hpp"
#include "util/result.hpp"

namespace app {

struct TrayMenuEntry {
  std::string id;  // empty for a separator
  std::string text;
  bool enabled = true;
};

// The tray menu, in order: show, separator, quit.
std::vector<TrayMenuEntry> tray_menu();

// The image of the tray icon: the configuration's window icon, else the
// built-in PNG decoded.
Result<RgbaImage> tray_image(const AppContext& ctx);

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Up, Down };

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  Kind kind;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Up;
};

void on_tray_menu_event(AppHandle& app, std::string_view id);

// How long quitting waits for a page that has gone quiet (no command from
// it, no folder work running) to write pending edits.
inline constexpr std::chrono::milliseconds kQuitFlushLimit{5000};
// The longest quitting waits for a page that keeps sending commands.
inline constexpr std::chrono::milliseconds kQuitLongestWait{60000};

// Quits with exit code 0 once the page has written its pending edits, or
// when the page has been quiet for `limit` without finishing. Returns at
// once: the main loop keeps running meanwhile, so the page's save calls are
// answered.
void quit_after_flush(AppHandle& app, std::chrono::milliseconds limit = kQuitFlushLimit);
void on_tray_icon_event(AppHandle& app, const TrayIconEvent& event);

// What a tray icon is built from.
struct TrayIcon {
  std::string id;
  std::string tooltip;
  RgbaImage image;
  std::vector<TrayMenuEntry> menu;
  bool menu_on_left_click = false;
};

// Builds and registers a tray icon that stays for the life of the process.
class TrayBuilder {
 public:
  virtual ~TrayBuilder() = default;
  virtual Status build(const TrayIcon& icon, AppHandle& app) = 0;
};

// The tray of this desktop (StatusNotifier through libayatana-appindicator).
// `icon_folder` receives the icon image, which StatusNotifier hosts read by name.
std::unique_ptr<TrayBuilder> make_system_tray(std::string icon_folder);

}  // namespace app
