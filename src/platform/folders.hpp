#pragma once
// Well-known folders of the running process.
#include <filesystem>
#include <optional>

namespace app::platform {

// The folder holding the running executable; nullopt when the executable's
// path cannot be read or has no parent.
std::optional<std::filesystem::path> executable_folder();

// The user's temporary folder: TMPDIR when set, else /tmp.
std::filesystem::path temp_folder();

}  // namespace app::platform
