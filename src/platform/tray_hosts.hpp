#pragma once
// X system tray hosts coming and going: a host announces itself to every
// client when it takes the tray's manager selection of the screen.
#include <functional>

namespace app::platform {

// Calls `appeared` on the main loop, soon after, each time a tray host
// announces itself on the default display (an X display; elsewhere never).
// For the life of the process.
void watch_tray_hosts(std::function<void()> appeared);

}  // namespace app::platform
