// A test build of the program for the update tests: the real program with
// the page script named by QUILLORA_TEST_PAGE_SCRIPT added to its page. The
// script's file travels in the environment, so the program that an update
// restarts into runs it too.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/crash.hpp"
#include "app/run.hpp"

int main(int argc, char** argv) {
  const char* path = std::getenv("QUILLORA_TEST_PAGE_SCRIPT");
  std::ifstream file(path ? path : "", std::ios::binary);
  std::stringstream script;
  script << file.rdbuf();
  if (!file || script.str().empty()) {
    std::fprintf(stderr, "set QUILLORA_TEST_PAGE_SCRIPT to a page script file\n");
    return 2;
  }
  app::install_crash_handlers();
  return app::run_with_test_page_script(argc, argv, script.str());
}
