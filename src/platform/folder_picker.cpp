#include "platform/folder_picker.hpp"

#include <gtk/gtk.h>

namespace app::platform {
namespace {

FolderChooser& injected_chooser() {
  static FolderChooser chooser;
  return chooser;
}

// The picker on screen, if any (one at a time: it runs on the main thread).
GtkNativeDialog* showing = nullptr;

// GtkFileChooserNative in folder mode, run modally on the calling (main)
// thread. GTK hands file names over in the file-system encoding; they are
// returned as UTF-8 with invalid bytes replaced.
Result<std::optional<std::string>> native_choose_folder(const std::optional<std::string>& start_dir) {
  if (!gtk_init_check(nullptr, nullptr)) return fail("无法唤起文件夹选择对话框：没有可用的图形界面");
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new("选择文件夹", nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                             "选择", "取消");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (start_dir) {
    GFile* folder = g_file_new_for_path(start_dir->c_str());
    gtk_file_chooser_set_current_folder_file(chooser, folder, nullptr);
    g_object_unref(folder);
  }
  std::optional<std::string> chosen;
  showing = GTK_NATIVE_DIALOG(dialog);
  const int response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog));
  showing = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (char* name = gtk_file_chooser_get_filename(chooser)) {
      gchar* text = g_filename_display_name(name);
      chosen = std::string(text);
      g_free(text);
      g_free(name);
    }
  }
  g_object_unref(dialog);
  return chosen;
}

}  // namespace

Result<std::optional<std::string>> choose_folder(const std::optional<std::string>& start_dir) {
  if (injected_chooser()) return injected_chooser()(start_dir);
  return native_choose_folder(start_dir);
}

// Hiding the dialog ends its run as a cancel.
void close_folder_picker() {
  if (showing) gtk_native_dialog_hide(showing);
}

void set_folder_chooser(FolderChooser chooser) { injected_chooser() = std::move(chooser); }

}  // namespace app::platform
