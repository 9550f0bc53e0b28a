#pragma once
// Hands a web address to the desktop's default browser.
#include <string>

namespace app::platform {

// Asks the system to open `uri` with the handler registered for its scheme.
// Starts no shell and no program of our own and does not wait for the
// browser. False when the system could not hand the address on.
bool open_in_default_browser(const std::string& uri);

}  // namespace app::platform
