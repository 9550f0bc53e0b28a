// Process entry: nothing runs before the crash hook is in place.
#include "app/crash.hpp"

int main(int argc, char** argv) { return app::install_crash_hook(argc, argv); }
