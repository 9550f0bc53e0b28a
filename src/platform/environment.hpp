#pragma once
// What the data-root rules read from the machine: environment variables, the
// executable's path, the current folder and whether a path exists. The rules
// take it as a value, so the Windows forms (drive letters, WINDIR, "\\?\"
// paths) can be exercised on any machine with a made-up environment.
#include <functional>
#include <optional>
#include <string>

namespace app::platform {

// Windows: "\" and "/" separate, letter case does not matter, drives D: to H:
// and the system folders named by WINDIR, SystemRoot, ProgramFiles and
// ProgramFiles(x86). Posix: "/" separates, case matters, no drives, and a
// fixed list of system folders.
enum class PathStyle { windows, posix };

struct Environment {
  PathStyle style = PathStyle::posix;
  // The value of a variable that is set and valid UTF-8, else nullopt.
  std::function<std::optional<std::string>(const std::string& name)> variable;
  // The folder holding the running executable, when it can be read.
  std::function<std::optional<std::string>()> executable_folder;
  // The process's current folder, when it can be read.
  std::function<std::optional<std::string>()> current_dir;
  // Whether the metadata of a path can be read, following links.
  std::function<bool(const std::string& path)> exists;
};

// The environment of this process on this machine.
const Environment& process_environment();

}  // namespace app::platform
