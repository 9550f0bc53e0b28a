#pragma once
// Hands a web address to the desktop's default browser. Tests replace the
// opener with their own, to record what would have been opened.
#include <functional>
#include <string>
#include <string_view>

namespace app::platform {

// Whether the address starts with http:// or https://, scheme in any case:
// the only addresses the program hands to the browser.
bool is_web_address(std::string_view url);

// Asks the system to open `uri` with the handler registered for its scheme.
// Starts no shell and no program of our own and does not wait for the
// browser. False when the system could not hand the address on.
bool open_in_default_browser(const std::string& uri);

// Opens one address; false when it could not be handed on.
using UrlOpener = std::function<bool(const std::string& url)>;

// Replaces the opener (nullptr restores the system's default browser).
void set_url_opener(UrlOpener opener);

}  // namespace app::platform
