#pragma once
// Downloads the page starts (exports, project files) are saved in the
// user's Downloads folder, under a name that never replaces a file there.
#include <functional>
#include <string>
#include <string_view>

typedef struct _WebKitWebContext WebKitWebContext;

namespace app::shell {

// `folder` + "/" + the suggested name reduced to a plain file name, with
// " (1)", " (2)", ... before the extension until `exists` says no.
std::string unique_download_path(const std::string& folder, std::string_view suggested,
                                 const std::function<bool(const std::string&)>& exists);

// The user's Downloads folder (created when missing).
std::string downloads_folder();

// Sends every download of the context to the Downloads folder.
void save_downloads_to_user_folder(WebKitWebContext* context);

}  // namespace app::shell
