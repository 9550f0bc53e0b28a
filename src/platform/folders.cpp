/*
 * Finds the executable's folder through Linux's /proc link, and the temporary folder from the
 * environment.
 */
#include "platform/folders.hpp"

#include <cstdlib>
#include <system_error>

namespace app::platform {

std::optional<std::filesystem::path> executable_folder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  auto parent = exe.parent_path();
  if (parent.empty()) return std::nullopt;
  return parent;
}

std::filesystem::path temp_folder() {
  const char* tmpdir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, so the result is never an empty path.
  if (tmpdir && *tmpdir) return tmpdir;
  return "/tmp";
}

}  // namespace app::platform
