#include "app/run.hpp"

#include <cstdio>

namespace app {
int run(int, char**) {
  std::fputs("Quillora: the window is not built yet.\n", stderr);
  return 1;
}
}  // namespace app
