// Process entry: nothing but the crash box's own start runs before the crash
// hook is in place.
#include "app/crash.hpp"
#include "app/run.hpp"
#include "platform/error_box.hpp"

int main(int argc, char** argv) {
  // The crash hook shows its box from a fresh start of this executable.
  if (auto code = app::platform::run_error_box_only(argc, argv)) return *code;
  app::install_crash_handlers();
  return app::run(argc, argv);
}
