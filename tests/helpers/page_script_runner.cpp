// The real program with a test's own script added to its page, so a test
// can drive it as a writer's long session would, with no WebDriver attached.
//   page_script_runner SCRIPT_FILE [program arguments...]
// The crash hook is installed first, as the program's own entry does.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/crash.hpp"
#include "app/run.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SCRIPT_FILE [program arguments...]\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream script;
  script << file.rdbuf();
  if (!file || script.str().empty()) {
    std::fprintf(stderr, "cannot read the page script %s\n", argv[1]);
    return 2;
  }
  app::install_crash_handlers();
  std::vector<char*> args{argv[0]};
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  return app::run_with_test_page_script(static_cast<int>(args.size()), args.data(), script.str());
}
