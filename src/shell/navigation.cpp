/*
 * Judges addresses by text alone, without state; whatever no rule accepts is refused.
 */
#include "shell/navigation.hpp"

#include "platform/url_opener.hpp"

namespace app::shell {
namespace {

bool is_blank(std::string_view uri) { return uri.empty() || uri == "about:blank" || uri == "about:srcdoc"; }

// Object URLs the page made itself (its downloads use them).
bool is_own_blob(std::string_view uri) { return uri.starts_with("blob:") && is_own_page(uri.substr(5)); }

}  // namespace

bool is_own_page(std::string_view uri) {
  if (!uri.starts_with(kAppOrigin)) return false;
  std::string_view rest = uri.substr(kAppOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

Verdict judge_navigation(std::string_view uri, bool link_click) {
  if (is_own_page(uri) || is_blank(uri) || is_own_blob(uri)) return Verdict::Allow;
  if (link_click && platform::is_web_address(uri)) return Verdict::OpenInBrowser;
  return Verdict::Refuse;
}

Verdict judge_new_window(std::string_view uri) {
  if (is_blank(uri)) return Verdict::Allow;  // window.open('') for printing
  if (platform::is_web_address(uri)) return Verdict::OpenInBrowser;
  return Verdict::Refuse;
}

}  // namespace app::shell
