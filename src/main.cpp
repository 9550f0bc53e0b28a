// Process entry: nothing runs before the crash hook is in place.
#include "app/crash.hpp"
#include "app/run.hpp"

int main(int argc, char** argv) {
  app::install_crash_handlers();
  return app::run(argc, argv);
}
