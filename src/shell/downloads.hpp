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

// The page learns where a download went (or that it failed) from this
// event on its window: "quillora-download" with detail {path, ok}.
inline constexpr const char* kDownloadEvent = "quillora-download";

// The script that dispatches that event, with `path` as a JSON string.
std::string download_notice_script(const std::string& path, bool ok);

// Sends every download of the context to the Downloads folder and tells the
// page that started it where the file is once it is written.
void save_downloads_to_user_folder(WebKitWebContext* context);

}  // namespace app::shell
