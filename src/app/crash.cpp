#include "app/crash.hpp"

#include <cstdio>

namespace app {
int install_crash_hook(int, char**) {
  std::fputs("Quillora: the application is not built yet.\n", stderr);
  return 1;
}
}  // namespace app
