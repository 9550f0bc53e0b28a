/*
 * Recognizes web addresses and hands URIs to GIO, or to the replacement opener when one is set.
 * open_in_default_browser does not look at the scheme; checking it with is_web_address is up to
 * the caller.
 */
#include "platform/url_opener.hpp"

#include <algorithm>
#include <cctype>

#include <gio/gio.h>

namespace app::platform {
namespace {

UrlOpener& injected_opener() {
  static UrlOpener opener;
  return opener;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char c) {
           return p == std::tolower(static_cast<unsigned char>(c));
         });
}

bool launch_default_for_uri(const std::string& uri) {
  GError* error = nullptr;
  gboolean ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
  if (error) g_error_free(error);  // the caller reports one fixed text
  return ok;
}

}  // namespace

bool is_web_address(std::string_view url) {
  return starts_with_ignoring_case(url, "http://") || starts_with_ignoring_case(url, "https://");
}

bool open_in_default_browser(const std::string& uri) {
  if (injected_opener()) return injected_opener()(uri);
  return launch_default_for_uri(uri);
}

void set_url_opener(UrlOpener opener) { injected_opener() = std::move(opener); }

}  // namespace app::platform
