#pragma once
// Which painter WebKit uses for the page. Without a graphics card's render
// node its GPU painter runs on Mesa's software rasterizer, which is far
// slower than its own processor painter: a dialog, a view or the find marks
// took one frame of half a second or more to reach the screen.
#include <filesystem>

namespace app::platform {

// Whether `dri_folder` holds a render node ("renderD128" and on).
bool has_render_node(const std::filesystem::path& dri_folder);

// Asks WebKit to paint on the processor when there is no render node in
// `dri_folder`, unless WEBKIT_SKIA_ENABLE_CPU_RENDERING is already set (the
// writer's own choice stays). Sets the variable of this process, which the
// page's process inherits: call it before any thread starts.
void choose_page_painter(const std::filesystem::path& dri_folder = "/dev/dri");

}  // namespace app::platform
