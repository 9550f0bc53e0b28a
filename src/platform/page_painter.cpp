/*
 * Looks for a render node and, finding none, sets the environment variable that WebKit reads.
 */
#include "platform/page_painter.hpp"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace app::platform {

// A missing or unreadable folder gives false, which leads to painting on the processor.
bool has_render_node(const std::filesystem::path& dri_folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dri_folder, ec), end; !ec && it != end; it.increment(ec))
    if (std::string_view(it->path().filename().native()).starts_with("renderD")) return true;
  return false;
}

void choose_page_painter(const std::filesystem::path& dri_folder) {
  static constexpr const char* kVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
  // A variable set to an empty string also counts as set.
  if (std::getenv(kVariable) != nullptr || has_render_node(dri_folder)) return;
  ::setenv(kVariable, "1", 0);
}

}  // namespace app::platform
