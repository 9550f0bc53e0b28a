#pragma once
// open_url hands http and https addresses to the default browser through a
// replaceable opener, so tests can record what would have been opened.
#include <functional>
#include <string>
#include <string_view>

namespace app {

// Opens one address; false when the system could not hand it on.
using UrlOpener = std::function<bool(const std::string& url)>;

// Installs `opener` (empty: the system's default browser again) and returns
// the one it replaces.
UrlOpener replace_url_opener(UrlOpener opener);

// Whether the address starts with http:// or https://, scheme in any case.
bool is_web_address(std::string_view url);

}  // namespace app
