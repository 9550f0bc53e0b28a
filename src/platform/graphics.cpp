/*
 * Scans /dev/dri for an entry whose name starts with renderD; a missing or unreadable folder
 * counts as none.
 */
#include "platform/graphics.hpp"

#include <filesystem>
#include <system_error>

namespace app::platform {

bool gpu_render_node_present() {
  std::error_code error;
  for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().starts_with("renderD")) return true;
  return false;
}

}  // namespace app::platform
