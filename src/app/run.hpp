#pragma once
#include <string>

namespace app {
// Builds and runs the desktop application; returns the event loop's exit code.
int run(int argc, char** argv);

// The same with a test's own script added to the page: tests drive the
// program this way without a WebDriver. The program itself never calls it.
int run_with_test_page_script(int argc, char** argv, std::string script);
}  // namespace app
