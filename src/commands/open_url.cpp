// open_url: http and https addresses go to the default browser; nothing
// else is handed on.
#include "commands/bodies.hpp"
#include "platform/url_opener.hpp"

namespace app::commands {

Status open_url(const std::string& url) {
  constexpr const char* kFailed = "Failed to open browser";
  if (!platform::is_web_address(url)) return fail(kFailed);
  if (!platform::open_in_default_browser(url)) return fail(kFailed);
  return {};
}

}  // namespace app::commands
