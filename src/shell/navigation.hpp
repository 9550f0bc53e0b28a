#pragma once
// What the window lets its web view load. Only the application's own page
// (and blank or srcdoc documents, which inherit their creator's origin) may
// be shown, and object URLs the page made (downloads); web links go to the default browser; everything else — other
// origins, dropped files (file:), data: documents — is refused.
#include <string_view>

namespace app::shell {

inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://main";

enum class Verdict { Allow, OpenInBrowser, Refuse };

// A navigation of the view or one of its frames. `link_click` is true when
// the user followed a link.
Verdict judge_navigation(std::string_view uri, bool link_click);

// A request for a new window (window.open, target=_blank).
Verdict judge_new_window(std::string_view uri);

// Whether `uri` belongs to the application's own page.
bool is_own_page(std::string_view uri);

}  // namespace app::shell
