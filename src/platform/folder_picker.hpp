#pragma once
// The native folder-picker dialog. Tests replace the chooser with their own.
#include <functional>
#include <optional>
#include <string>

#include "util/result.hpp"

namespace app::platform {

// Shows a folder picker, starting in `start_dir` when given, and waits until
// the writer closes it: the chosen folder, nullopt when cancelled, or an
// error text when no dialog can be shown.
using FolderChooser = std::function<Result<std::optional<std::string>>(const std::optional<std::string>& start_dir)>;

Result<std::optional<std::string>> choose_folder(const std::optional<std::string>& start_dir);

// Closes the native picker if it is showing: its caller gets nullopt, as
// if the writer had cancelled.
void close_folder_picker();

// Replaces the chooser (nullptr restores the native dialog).
void set_folder_chooser(FolderChooser chooser);

}  // namespace app::platform
