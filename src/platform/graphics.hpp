#pragma once
// What the machine offers for drawing the window.

namespace app::platform {

// Whether a graphics device the desktop can render with is present (a DRM
// render node). Without one, OpenGL is Mesa's software rasterizer: every
// frame the web view composites with it costs the processor about twice
// what painting the page directly does.
bool gpu_render_node_present();

}  // namespace app::platform
