/*
 * Brings an error to the user by the first way open: an in-process recorder, a record file, a GTK
 * dialog, then standard error. The crash route also asks the recorder first, but otherwise starts
 * this executable again with the caption and text as arguments. In that new process
 * run_error_box_only recognises them and takes the ordinary route, and since the environment is
 * passed on, the record file works there too.
 */
#include "platform/error_box.hpp"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/fd_write.hpp"

namespace app::platform {
namespace {

ErrorBoxRecorder& recorder_slot() {
  static ErrorBoxRecorder recorder;
  return recorder;
}

void append_to_file(const char* path, const std::string& bytes) {
  // Appending keeps the boxes recorded earlier, by this process or another. If the file cannot be
  // opened, the record is dropped silently.
  int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  write_all_or_stop(fd, bytes);
  ::close(fd);
}

void show_dialog(const std::string& caption, const std::string& text) {
  // The text goes in through "%s" so that a percent sign in it is not read as a format directive.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK,
                                             "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  // GTK 3 message dialogs no longer draw their type's icon by themselves;
  // the error icon is part of what tells the user something went wrong.
  GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), icon);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_widget_show(icon);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace

std::string recorded_error_box(const std::string& caption, const std::string& text) {
  return caption + "\n" + text + "\n";
}

void show_error_box(const std::string& caption, const std::string& text) {
  if (const auto& recorder = recorder_slot()) {
    recorder(caption, text);
    return;
  }
  // A variable that is set but empty counts as not set.
  if (const char* file = std::getenv(kErrorBoxRecordVariable); file && *file) {
    append_to_file(file, recorded_error_box(caption, text));
    return;
  }
  // Unlike gtk_init, this returns false when no display opens instead of ending the process.
  if (gtk_init_check(nullptr, nullptr)) {
    show_dialog(caption, text);
    return;
  }
  write_all_or_stop(STDERR_FILENO, recorded_error_box(caption, text));
}

void show_error_box_from_new_process(const std::string& caption, const std::string& text) {
  if (const auto& recorder = recorder_slot()) {
    recorder(caption, text);
    return;
  }
  // No allocation from here on: the heap may be what broke. The kernel's
  // name for the running executable needs no look-up.
  static char self[] = "/proc/self/exe";
  // Four arguments before the null, which is the count run_error_box_only tests for.
  char* argv[] = {self, const_cast<char*>(kErrorBoxOnlyFlag), const_cast<char*>(caption.c_str()),
                  const_cast<char*>(text.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so any nonzero result is a failure.
  if (::posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0) {
    write_all_or_stop(STDERR_FILENO, recorded_error_box(caption, text));
    return;
  }
  int status = 0;
  // A signal can interrupt the wait while the box is still open, so the wait is taken up again.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

std::optional<int> run_error_box_only(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[1], kErrorBoxOnlyFlag) != 0) return std::nullopt;
  show_error_box(argv[2], argv[3]);
  return 0;
}

ErrorBoxRecorder replace_error_box_recorder(ErrorBoxRecorder recorder) {
  // The slot's content is unspecified after the move, so it is assigned right away. Passing the
  // returned recorder back in restores the earlier state.
  ErrorBoxRecorder previous = std::move(recorder_slot());
  recorder_slot() = std::move(recorder);
  return previous;
}

}  // namespace app::platform
