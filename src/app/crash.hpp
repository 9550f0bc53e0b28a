#pragma once
namespace app {
// Installs the crash hook, then runs the application; returns its exit code.
int install_crash_hook(int argc, char** argv);
}  // namespace app
