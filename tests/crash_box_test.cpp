// The crash box on a real display: a crash inside the X library, with the
// display's lock held, still ends with the report, a box shown by a process
// of its own, and exit code 101.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// The exit code once the process has ended, or nothing while it runs.
std::optional<int> exit_code(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) != pid) return std::nullopt;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

pid_t parent_of(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(stat.substr(close + 2));
  char state = 0;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

TEST(CrashBox, ATrapInsideTheXLibraryShowsTheBoxFromItsOwnProcessAndExitsWith101) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under tests/with-display";
  char tmpl[] = "/tmp/quillora-crash-box-XXXXXX";
  fs::path dir = ::mkdtemp(tmpl);
  fs::copy_file(CRASH_PROBE, dir / "crash_probe");
  std::string exe = (dir / "crash_probe").string();
  std::string mode = "trap-in-x";
  char* argv[] = {exe.data(), mode.data(), nullptr};
  pid_t probe = 0;
  ASSERT_EQ(::posix_spawn(&probe, exe.c_str(), nullptr, nullptr, argv, environ), 0);

  // The box appears while the crashed process waits for it.
  std::string window;
  auto deadline = std::chrono::steady_clock::now() + 30s;
  while (window.empty() && std::chrono::steady_clock::now() < deadline) {
    if (auto code = exit_code(probe)) FAIL() << "ended with " << *code << " before any box was shown";
    std::string found = command_output("xdotool search --name '启动错误' 2>/dev/null");
    window = found.substr(0, found.find('\n'));
    if (window.empty()) std::this_thread::sleep_for(100ms);
  }
  if (window.empty()) {
    ::kill(probe, SIGKILL);
    ::waitpid(probe, nullptr, 0);
    FAIL() << "no error box within 30 s (the crashed process hangs)";
  }
  pid_t box = std::atoi(command_output("xdotool getwindowpid " + window).c_str());
  EXPECT_NE(box, probe);
  EXPECT_EQ(parent_of(box), probe);
  EXPECT_NE(read_file(dir / "crash.log").find("fatal signal SIGTRAP"), std::string::npos);

  // OK closes the box, and the crashed process ends with 101.
  command_output("xdotool windowfocus --sync " + window + " key Return 2>/dev/null");
  std::optional<int> code;
  deadline = std::chrono::steady_clock::now() + 10s;
  while (!(code = exit_code(probe)) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
  if (!code) {
    ::kill(probe, SIGKILL);
    ::waitpid(probe, nullptr, 0);
    ::kill(box, SIGKILL);
  }
  EXPECT_EQ(code, std::optional<int>(101));
  fs::remove_all(dir);
}

}  // namespace
