#pragma once
// PNG decoding into the configuration's RGBA form.
#include <span>

#include "shell/app_context.hpp"
#include "util/result.hpp"

namespace app {
Result<RgbaImage> decode_png(std::span<const unsigned char> png);
}  // namespace app
