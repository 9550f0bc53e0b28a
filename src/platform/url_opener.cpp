#include "platform/url_opener.hpp"

#include <gio/gio.h>

namespace app::platform {

bool open_in_default_browser(const std::string& uri) {
  GError* error = nullptr;
  gboolean ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
  if (error) g_error_free(error);  // the caller reports one fixed text
  return ok;
}

}  // namespace app::platform
