/*
 * Most tests here run a small probe program as a child process, let it crash or log in a chosen
 * way, and compare its exit code and the files it leaves with the expected texts. A Probe owns one
 * temporary folder holding the program, its crash.log, its startup.log and one output file, so a
 * test runs it first and reads the files before the Probe goes out of scope. The error box is
 * recorded as text instead of being shown, through an environment variable for the child and a
 * replaceable recorder inside the test process. The later tests call the report, log and placement
 * functions directly, with fixed times and folders.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/crash.hpp"
#include "platform/app_files.hpp"
#include "platform/error_box.hpp"
#include "platform/panic.hpp"
#include "platform/startup_log.hpp"

extern char** environ;
namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// A file that cannot be opened gives an empty string, so a missing report shows up as a failed
// comparison, not as an exception.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whole seconds, the unit of the report's timestamp. A crash within the same second as the reading
// still satisfies the inclusive bounds in the tests.
std::int64_t now_seconds() { return duration_cast<seconds>(system_clock::now().time_since_epoch()).count(); }

// The probe program, copied into a fresh folder of its own so that its
// crash.log and startup.log land there.
class Probe {
 public:
  Probe() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/quillora-crash-XXXXXX";
    dir_ = mkdtemp(tmpl);
    // exe() and temp() are built from dir_, so the folder must have been assigned before either is
    // used.
    fs::copy_file(CRASH_PROBE, exe());
    fs::create_directory(temp());
  }
  // The reports go with the folder. Whatever a test wants to check it must read while the Probe is
  // alive.
  ~Probe() { fs::remove_all(dir_); }
  fs::path dir() const { return dir_; }
  fs::path exe() const { return dir_ / "crash_probe"; }
  // Both the recorded error box and standard error go to this one file, in
  // the order they happen.
  fs::path output() const { return dir_ / "output.txt"; }
  // The probe's temporary folder (TMPDIR), where no fallback file may appear.
  fs::path temp() const { return dir_ / "tmp"; }

  // Runs the probe and returns its exit code (-signal when a signal ended it).
  int run(const std::vector<std::string>& args) const {
    // The pointer arrays passed to posix_spawn point into these strings. The list is therefore
    // finished before the first pointer is taken: a later push_back could move the strings and
    // leave the pointers dangling.
    std::vector<std::string> env_texts;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      // The child inherits no display, and the old TMPDIR and recorder entries are dropped so that
      // the values added below are the ones it finds. The recorder name is compared without its
      // "=", so a variable whose name merely begins with it is dropped too.
      if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
          entry.starts_with("TMPDIR=") || entry.starts_with(app::platform::kErrorBoxRecordVariable))
        continue;
      env_texts.push_back(entry);
    }
    env_texts.push_back(std::string(app::platform::kErrorBoxRecordVariable) + "=" + output().string());
    env_texts.push_back("TMPDIR=" + temp().string());
    std::vector<char*> envp;
    for (auto& e : env_texts) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_texts{exe().string()};
    argv_texts.insert(argv_texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_texts) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_APPEND puts each write to standard error at the current end of the file, after a box
    // already recorded there. It also means that a second run with the same Probe adds to the
    // output of the first.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, output().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe().c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly. -1000 cannot be mistaken for an exit code (0
    // to 255) or for a negated signal number.
    if (rc != 0) return -1000;
    int status = 0;
    waitpid(pid, &status, 0);
    // A probe that exits with 101 gives 101; one killed outright by SIGSEGV, signal 11, gives -11.
    // An expected 101 thus also proves that the signal did not end the process by itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

 private:
  fs::path dir_;
};

// The caption and text are spelled out here, but their layout in the record comes from
// recorded_error_box. A change of wording fails the tests, while a change of the record's format
// does not.
std::string expected_box(const fs::path& report) {
  return app::platform::recorded_error_box(
      "Quillora \xE2\x80\x93 启动错误",
      "Quillora启动失败，崩溃日志已写入:\n" + report.string() + "\n\n请将此文件发送给开发者。");
}

}  // namespace

TEST(CrashReport, PanicWritesTheReportShowsTheBoxThenRunsThePreviousHook) {
  Probe probe;
  auto before = now_seconds();
  ASSERT_EQ(probe.run({"panic", "first line\nsecond line"}), 101);
  auto after = now_seconds();

  std::string report = read_file(probe.dir() / "crash.log");
  std::smatch m;
  // Group 1 is the timestamp, group 2 the whole description and group 3 the backtrace, which needs
  // at least two non-empty lines. The matches point into report, so that string must stay alive
  // and unchanged while m is used.
  ASSERT_TRUE(std::regex_match(report, m,
                               std::regex("=== Quillora Crash Report ===\nTimestamp \\(unix\\): ([0-9]+)\n\n"
                                          "(panicked at [^\n]*crash_probe\\.cpp:[0-9]+:[0-9]+:\n"
                                          "first line\nsecond line)\n\nBacktrace:\n((?:[^\n]+\n){2,})")))
      << report;
  EXPECT_GE(std::stoll(m[1]), before);
  EXPECT_LE(std::stoll(m[1]), after);
  // Finding a function name shows that the frames carry symbols and not bare addresses.
  EXPECT_NE(m[3].str().find("app::panic"), std::string::npos) << m[3];

  // The box names the report's full path; the previous hook prints the same
  // description to standard error only after the box was closed.
  EXPECT_EQ(read_file(probe.output()), expected_box(probe.dir() / "crash.log") + m[2].str() + "\n");
}

TEST(CrashReport, EveryUnplannedEndWritesAReportAndExitsWith101) {
  struct Case {
    std::vector<std::string> args;
    std::string description;
  };
  // The thrown int has no message to show, so its description ends after the first line, without a
  // colon.
  const Case cases[] = {
      {{"throw", "disk on fire"}, "panicked at unknown:\nuncaught exception: disk on fire"},
      {{"throw-int"}, "panicked at unknown"},
      {{"segv"}, "panicked at unknown:\nfatal signal SIGSEGV (invalid memory access)"},
      {{"abort"}, "panicked at unknown:\nfatal signal SIGABRT (aborted)"},
      {{"fpe"}, "panicked at unknown:\nfatal signal SIGFPE (arithmetic error)"},
      {{"bus"}, "panicked at unknown:\nfatal signal SIGBUS (bus error)"},
      {{"ill"}, "panicked at unknown:\nfatal signal SIGILL (illegal instruction)"},
      {{"trap"}, "panicked at unknown:\nfatal signal SIGTRAP (trace/breakpoint trap)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // A fresh folder for each case: with a shared one the output file would still hold the boxes
    // of earlier cases.
    Probe probe;
    EXPECT_EQ(probe.run(c.args), 101);
    std::string report = read_file(probe.dir() / "crash.log");
    std::string head = "=== Quillora Crash Report ===\nTimestamp (unix): ";
    EXPECT_TRUE(report.starts_with(head)) << report;
    // The first blank line ends the header. Skipping its two newlines lands on the description,
    // and the comparison stops after "Backtrace:\n", leaving the frames themselves unchecked.
    auto description_at = report.find("\n\n");
    std::string middle = c.description + "\n\nBacktrace:\n";
    EXPECT_EQ(report.substr(description_at + 2, middle.size()), middle);
    // Equality over the whole file also proves that one crash gives one box and one description,
    // with nothing printed twice.
    EXPECT_EQ(read_file(probe.output()), expected_box(probe.dir() / "crash.log") + c.description + "\n");
  }
}

TEST(CrashReport, PanicOnAnotherThreadEndsTheProcessToo) {
  Probe probe;
  // The code is that of the process, so 101 shows that a panic on a worker does more than end its
  // own thread.
  EXPECT_EQ(probe.run({"thread-panic", "worker failed"}), 101);
  EXPECT_NE(read_file(probe.dir() / "crash.log").find(":\nworker failed\n\nBacktrace:\n"), std::string::npos);
}

TEST(CrashReport, ASecondCrashReplacesTheFirstReport) {
  Probe probe;
  // The first message is longer than the second, so overwriting without truncating would leave
  // part of the old report at the end of the file.
  ASSERT_EQ(probe.run({"panic", "the first crash, with a long message to leave bytes behind"}), 101);
  ASSERT_EQ(probe.run({"panic", "second"}), 101);
  std::string report = read_file(probe.dir() / "crash.log");
  EXPECT_TRUE(report.starts_with("=== Quillora Crash Report ==="));
  EXPECT_EQ(report.find("first crash"), std::string::npos);
  EXPECT_NE(report.find(":\nsecond\n\nBacktrace:\n"), std::string::npos);
}

TEST(CrashReport, AReportThatCannotBeWrittenStillShowsTheBoxAndRunsThePreviousHook) {
  Probe probe;
  fs::create_directory(probe.dir() / "crash.log");  // a folder where the file should go fails for root too
  ASSERT_EQ(probe.run({"panic", "nowhere to write"}), 101);
  EXPECT_TRUE(fs::is_directory(probe.dir() / "crash.log"));
  EXPECT_TRUE(fs::is_empty(probe.dir() / "crash.log"));
  std::string output = read_file(probe.output());
  // The box still names the intended path although nothing could be written there. The panic
  // location varies, so the rest of the output is checked by its ending.
  EXPECT_TRUE(output.starts_with(expected_box(probe.dir() / "crash.log"))) << output;
  EXPECT_TRUE(output.ends_with(":\nnowhere to write\n")) << output;
  EXPECT_TRUE(fs::is_empty(probe.temp()));  // no fallback to the temporary folder
}

TEST(StartupLog, RunsOfTheProgramAppendLinesToTheSameFile) {
  Probe probe;
  { std::ofstream(probe.dir() / "startup.log") << "[1] earlier line\n"; }
  auto before = now_seconds();
  ASSERT_EQ(probe.run({"log", "=== Application starting ==="}), 0);
  ASSERT_EQ(probe.run({"log", "setup: begin"}), 0);
  auto after = now_seconds();
  std::string log = read_file(probe.dir() / "startup.log");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(
      log, m, std::regex("\\[1\\] earlier line\n\\[([0-9]+)\\] === Application starting ===\n\\[([0-9]+)\\] setup: begin\n")))
      << log;
  // The first line is held against the time before both runs and the second against the time after
  // them.
  EXPECT_GE(std::stoll(m[1]), before);
  EXPECT_LE(std::stoll(m[2]), after);
}

TEST(StartupLog, AClockBefore1970GivesAQuestionMark) {
  Probe probe;  // only for its folder
  auto file = probe.dir() / "startup.log";
  // The clock is passed in as a function. One hour before the epoch gives "?", while the epoch
  // itself is a valid time and gives 0.
  app::append_startup_line(file, "setup: complete", [] { return sys_days{1969y / December / 31} + 23h; });
  app::append_startup_line(file, "setup: tray icon OK", [] { return system_clock::time_point{}; });
  // 2026-01-02 00:00:00 UTC is 1767312000. Three seconds make it 1767312003, and the 900 ms are
  // dropped, not rounded up.
  app::append_startup_line(file, "x", [] { return sys_days{2026y / January / 2} + 3s + 900ms; });
  EXPECT_EQ(read_file(file), "[?] setup: complete\n[0] setup: tray icon OK\n[1767312003] x\n");
  // A folder where the file should be: the line is lost, nothing is thrown.
  fs::create_directory(probe.dir() / "blocked.log");
  app::append_startup_line(probe.dir() / "blocked.log", "lost", [] { return system_clock::now(); });
  EXPECT_TRUE(fs::is_empty(probe.dir() / "blocked.log"));
}

TEST(CrashReport, ReportBytesWithAClockBefore1970) {
  // One millisecond before the epoch: plain truncation toward zero would turn this into a
  // valid-looking 0.
  EXPECT_EQ(app::unix_seconds(sys_days{1969y / December / 31} + 23h + 59min + 59s + 999ms), std::nullopt);
  EXPECT_EQ(app::crash_report_text(std::nullopt, "panicked at a.cpp:3:9:\nbad", "   0: f\n   1: g"),
            "=== Quillora Crash Report ===\nTimestamp (unix): unknown\n\npanicked at a.cpp:3:9:\nbad\n\n"
            "Backtrace:\n   0: f\n   1: g\n");
  // Without a message there is neither a trailing colon nor a second line.
  EXPECT_EQ(app::panic_description("a.cpp:3:9", std::nullopt), "panicked at a.cpp:3:9");

  // The whole hook body with an injected clock: the report, then the box.
  Probe probe;
  // The recorder captures this vector by reference, so the previous recorder is put back before
  // the vector goes out of scope.
  std::vector<std::string> boxes;
  auto previous = app::platform::replace_error_box_recorder(
      [&](const std::string& caption, const std::string& text) { boxes.push_back(app::platform::recorded_error_box(caption, text)); });
  app::write_crash_report("panicked at x.cpp:1:1", probe.dir() / "crash.log", sys_days{1960y / May / 1});
  app::platform::replace_error_box_recorder(std::move(previous));
  EXPECT_TRUE(read_file(probe.dir() / "crash.log")
                  .starts_with("=== Quillora Crash Report ===\nTimestamp (unix): unknown\n\npanicked at x.cpp:1:1\n\n"
                               "Backtrace:\n"));
  // Comparing the whole list checks that exactly one box was requested.
  EXPECT_EQ(boxes, std::vector<std::string>{expected_box(probe.dir() / "crash.log")});
}

TEST(FilePlacement, BesideTheExecutableElseTheTempFolder) {
  EXPECT_EQ(app::place_file("crash.log", "velmora-scrivet-crash.log", fs::path("/opt/q"), "/tmp"),
            fs::path("/opt/q/crash.log"));
  EXPECT_EQ(app::place_file("crash.log", "velmora-scrivet-crash.log", std::nullopt, "/var/tmp"),
            fs::path("/var/tmp/velmora-scrivet-crash.log"));
  // An empty executable folder counts as unknown. The fallback uses the longer file name, since
  // the temporary folder is shared with other programs.
  EXPECT_EQ(app::place_file("startup.log", "velmora-scrivet-startup.log", fs::path(), "/t"),
            fs::path("/t/velmora-scrivet-startup.log"));
}
