/*
 * Checks the scheme first, then hands the address to the installed opener or, when the slot is
 * empty, to the platform's browser call.
 */
#include "app/open_url.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "commands/bodies.hpp"
#include "platform/url_opener.hpp"

namespace app {
namespace {

UrlOpener& opener_slot() {
  static UrlOpener opener;
  return opener;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char c) {
           return p == std::tolower(static_cast<unsigned char>(c));
         });
}

}  // namespace

UrlOpener replace_url_opener(UrlOpener opener) {
  UrlOpener previous = std::move(opener_slot());
  opener_slot() = std::move(opener);
  return previous;
}

bool is_web_address(std::string_view url) {
  return starts_with_ignoring_case(url, "http://") || starts_with_ignoring_case(url, "https://");
}

namespace commands {

Status open_url(const std::string& url) {
  constexpr const char* kFailed = "Failed to open browser";
  // Another scheme, such as file:, gets the same error text as a failed launch.
  if (!is_web_address(url)) return fail(kFailed);
  const UrlOpener& opener = opener_slot();
  bool opened = opener ? opener(url) : platform::open_in_default_browser(url);
  if (!opened) return fail(kFailed);
  return {};
}

}  // namespace commands
}  // namespace app
