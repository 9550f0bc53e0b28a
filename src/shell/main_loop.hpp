#pragma once
// Handing work to the main loop, the thread of every window, tray and page
// event.
#include <functional>

namespace app::shell {

// Runs `action` once on the main loop; callable from any thread. An action
// still waiting when the loop has ended never runs.
void post_to_main(std::function<void()> action);

}  // namespace app::shell
