// The native folder picker on a real (virtual) display: the dialog is found
// among the toplevel windows and answered as a writer would.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "platform/folder_picker.hpp"
#include "support/store_fixtures.hpp"

using test_support::TempDir;

namespace {

// What the picker showed when it was answered.
struct Seen {
  bool shown = false;
  std::string title;
  std::string current_folder;
};
Seen g_seen;
int g_answer;
int g_polls;

gboolean answer_when_shown(gpointer) {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* dialog = nullptr;
  for (GList* l = windows; l; l = l->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) dialog = GTK_WIDGET(l->data);
  }
  g_list_free(windows);
  if (!dialog) return G_SOURCE_CONTINUE;
  // The dialog reads its folder after it shows; answer once it has one (a
  // busy machine may take seconds, so the wait is bounded at 30 s).
  gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
  if (!folder && g_answer == GTK_RESPONSE_ACCEPT && ++g_polls < 600) return G_SOURCE_CONTINUE;
  g_seen.shown = true;
  g_seen.title = gtk_window_get_title(GTK_WINDOW(dialog));
  if (folder) g_seen.current_folder = folder;
  g_free(folder);
  gtk_dialog_response(GTK_DIALOG(dialog), g_answer);
  return G_SOURCE_REMOVE;
}

// The next picker that shows is answered with `response`.
void answer_picker_with(int response) {
  g_seen = Seen{};
  g_answer = response;
  g_polls = 0;
  g_timeout_add(50, answer_when_shown, nullptr);
}

}  // namespace

TEST(NativeFolderPicker, StartsInTheFolderAndReturnsTheChoice) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
  TempDir tmp;
  std::filesystem::create_directories(tmp.path() / "书库");
  const std::string start = (tmp.path() / "书库").string();

  answer_picker_with(GTK_RESPONSE_ACCEPT);
  auto chosen = app::platform::choose_folder(start);
  ASSERT_TRUE(chosen) << chosen.error();
  EXPECT_EQ(*chosen, start);
  EXPECT_EQ(g_seen.title, "选择文件夹");
  EXPECT_EQ(g_seen.current_folder, start);

  answer_picker_with(GTK_RESPONSE_CANCEL);
  auto cancelled = app::platform::choose_folder(start);
  ASSERT_TRUE(cancelled) << cancelled.error();
  EXPECT_EQ(*cancelled, std::nullopt);

  answer_picker_with(GTK_RESPONSE_DELETE_EVENT);  // the window closed
  auto closed = app::platform::choose_folder(std::nullopt);
  ASSERT_TRUE(closed) << closed.error();
  EXPECT_EQ(*closed, std::nullopt);
  EXPECT_TRUE(g_seen.shown);
}
