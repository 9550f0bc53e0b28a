#pragma once
// A modal error box with no owner window, an error icon and one OK button.
// It is a GTK message dialog when a display can be opened, else the caption
// and text go to standard error.
//
// Tests record the box instead of showing it: in-process through
// replace_error_box_recorder, across processes by naming a file in the
// environment variable QUILLORA_ERROR_BOX_RECORD, to which the caption and
// text are appended.
#include <functional>
#include <optional>
#include <string>

namespace app::platform {

inline constexpr const char* kErrorBoxRecordVariable = "QUILLORA_ERROR_BOX_RECORD";

using ErrorBoxRecorder = std::function<void(const std::string& caption, const std::string& text)>;

// Shows the box and returns once the user has closed it.
void show_error_box(const std::string& caption, const std::string& text);

// The crash path's box. The crashing process may hold locks the box needs
// (the display's, the allocator's) or be in a state where GTK itself fails,
// so the box is shown by this executable started again with
// kErrorBoxOnlyFlag, and the call returns when that process has ended. An
// in-process recorder still takes the box; when no process can be started,
// the caption and text go to standard error.
void show_error_box_from_new_process(const std::string& caption, const std::string& text);

inline constexpr const char* kErrorBoxOnlyFlag = "--show-error-box";

// The program's first step: when started with kErrorBoxOnlyFlag, caption and
// text, shows that box and gives the exit code; otherwise nothing.
std::optional<int> run_error_box_only(int argc, char** argv);

// Installs `recorder` in place of the real box (empty: the real box again)
// and returns the one it replaces.
ErrorBoxRecorder replace_error_box_recorder(ErrorBoxRecorder recorder);

// The form in which a recorded box is written: caption line, text, line feed.
std::string recorded_error_box(const std::string& caption, const std::string& text);

}  // namespace app::platform
