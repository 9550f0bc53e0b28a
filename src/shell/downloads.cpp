#include "shell/downloads.hpp"

#include <webkit2/webkit2.h>

namespace app::shell {

std::string unique_download_path(const std::string& folder, std::string_view suggested,
                                 const std::function<bool(const std::string&)>& exists) {
  // Only the last path element of the suggestion counts; "." and ".." are
  // not names.
  auto slash = suggested.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? suggested : suggested.substr(slash + 1));
  if (name.empty() || name == "." || name == "..") name = "download";

  auto dot = name.rfind('.');
  if (dot == 0 || dot == std::string::npos) dot = name.size();  // ".bashrc" or no extension
  const std::string stem = name.substr(0, dot), ext = name.substr(dot);

  std::string path = folder + "/" + name;
  for (int n = 1; exists(path); ++n) path = folder + "/" + stem + " (" + std::to_string(n) + ")" + ext;
  return path;
}

std::string downloads_folder() {
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::string folder = special ? special : std::string(g_get_home_dir()) + "/Downloads";
  g_mkdir_with_parents(folder.c_str(), 0755);
  return folder;
}

namespace {

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  std::string path = unique_download_path(downloads_folder(), suggested ? suggested : "",
                                          [](const std::string& p) { return g_file_test(p.c_str(), G_FILE_TEST_EXISTS); });
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path.c_str());
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

}  // namespace

void save_downloads_to_user_folder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace app::shell
