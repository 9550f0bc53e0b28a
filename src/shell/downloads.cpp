/*
 * Hooks the downloads of a web context through GLib signals. When one starts, handlers for its
 * destination, failure and end are attached; the first picks an unused path, the second leaves a
 * mark on the download object, and the last reads that mark and runs a notice script in the page.
 * The mark lives on the download itself, so downloads running side by side keep their outcomes
 * apart.
 */
#include "shell/downloads.hpp"

#include <webkit2/webkit2.h>

#include "util/json.hpp"
#include "util/utf8.hpp"

namespace app::shell {

std::string unique_download_path(const std::string& folder, std::string_view suggested,
                                 const std::function<bool(const std::string&)>& exists) {
  // Only the last path element of the suggestion counts; "." and ".." are
  // not names.
  auto slash = suggested.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? suggested : suggested.substr(slash + 1));
  // A suggestion that ends in a slash, such as "exports/", leaves nothing after the cut and gets
  // this fallback too.
  if (name.empty() || name == "." || name == "..") name = "download";

  auto dot = name.rfind('.');
  if (dot == 0 || dot == std::string::npos) dot = name.size();  // ".bashrc" or no extension
  // The split is at the last dot: "report.tar.gz" gives "report.tar" and ".gz", so a clash becomes
  // "report.tar (1).gz".
  const std::string stem = name.substr(0, dot), ext = name.substr(dot);

  std::string path = folder + "/" + name;
  // The plain name is tried first; with "a.txt" and "a (1).txt" taken, the third call of `exists`
  // settles on "a (2).txt".
  for (int n = 1; exists(path); ++n) path = folder + "/" + stem + " (" + std::to_string(n) + ")" + ext;
  return path;
}

std::string downloads_folder() {
  // Null when the system has no such folder configured; the string belongs to GLib and must not be
  // freed.
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::string folder = special ? special : std::string(g_get_home_dir()) + "/Downloads";
  g_mkdir_with_parents(folder.c_str(), 0755);
  return folder;
}

std::string download_notice_script(const std::string& path, bool ok) {
  const Json detail = {{"path", path}, {"ok", ok}};
  return std::string("window.dispatchEvent(new CustomEvent(\"") + kDownloadEvent +
         "\", { detail: " + dump_compact(detail) + " }));";
}

namespace {

// A download remembers whether it failed: "finished" follows "failed" too.
const char* const kFailedKey = "quillora-download-failed";

void on_failed(WebKitDownload* download, GError* error, gpointer) noexcept {
  const bool cancelled = error && g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
  // 1 marks a real failure, 2 a cancellation by the user. A download that never failed has no
  // mark, which reads back as 0.
  g_object_set_data(G_OBJECT(download), kFailedKey, GINT_TO_POINTER(cancelled ? 2 : 1));
}

void on_finished(WebKitDownload* download, gpointer) noexcept {
  const int failed = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(download), kFailedKey));
  WebKitWebView* view = webkit_download_get_web_view(download);
  // A cancelled download gets no notice, and without a view there is no page to tell.
  if (failed == 2 || !view) return;
  const char* destination = webkit_download_get_destination(download);
  // File names on Linux are plain bytes and need not be UTF-8, which JSON text must be. A download
  // that failed before it had a destination reports an empty path.
  const std::string script = download_notice_script(destination ? to_valid_utf8(destination) : "", failed == 0);
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) noexcept {
  std::string path = unique_download_path(downloads_folder(), suggested ? suggested : "",
                                          [](const std::string& p) { return g_file_test(p.c_str(), G_FILE_TEST_EXISTS); });
  // Covers the time between the check and the write: if a file of that name appears meanwhile, the
  // download fails instead of replacing it.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path.c_str());
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) noexcept {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

void save_downloads_to_user_folder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace app::shell
