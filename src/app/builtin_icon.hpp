#pragma once
#include <span>

namespace app {
// The PNG bytes of the program's own 32x32 icon.
std::span<const unsigned char> builtin_icon_png();
}  // namespace app
