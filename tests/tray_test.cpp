/*
 * Checks how the tray, the main window and start-up behave, without a desktop. The fakes record
 * each request the handlers make, and the tests compare those records with the expected order.
 * Time is faked too: delayed actions and flush answers are stored, and a test runs them by hand in
 * the order it wants to examine. The start-up log is the exception, being a real file on disk, so
 * those tests note its size first and read only what was appended after it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "app/config.hpp"
#include "app/setup.hpp"
#include "app/tray.hpp"
#include "app/window_events.hpp"

namespace {

using app::ButtonState;
using app::MouseButton;
using app::TrayIconEvent;
using Kind = app::TrayIconEvent::Kind;

// Records what the handlers ask of the window and the application.
struct FakeWindow : app::WindowHandle {
  std::vector<std::string> calls;
  bool failing = false;
  // Records the call before deciding the outcome, so a failing step still shows up in calls.
  app::Status step(const char* name) {
    calls.push_back(name);
    if (failing) return app::fail(std::string(name) + " failed");
    return {};
  }
  app::Status show() override { return step("show"); }
  app::Status unminimize() override { return step("unminimize"); }
  app::Status set_focus() override { return step("set_focus"); }
  app::Status hide() override { return step("hide"); }
};

struct FakeApp : app::AppHandle {
  // The window lives inside the fake, so the pointer that window() hands out stays good as long as
  // the fake does.
  FakeWindow main;
  bool has_main = true;
  std::vector<int> exits;
  // What was asked of the application, in order: "flush", "exit <code>".
  std::vector<std::string> log;
  // When set, the page answers the flush before flush_page returns.
  bool page_answers_at_once = false;
  // Answers the page still owes; a test calls one to play the page finishing its write, early or
  // late.
  std::vector<std::function<void()>> flush_answers;
  // Delayed actions with their delays. Nothing runs them by itself, so a test decides when a time
  // limit passes.
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;
  // What page_quiet_for answers: by default a page long silent.
  std::chrono::milliseconds quiet = std::chrono::hours(1);
  std::chrono::milliseconds page_quiet_for() override { return quiet; }
  app::WindowHandle* window(std::string_view label) override {
    // Any other label, or has_main set to false, gives null, which is how the handlers see a
    // missing window.
    return has_main && label == "main" ? &main : nullptr;
  }
  void exit(int code) override {
    exits.push_back(code);
    log.push_back("exit " + std::to_string(code));
  }
  void flush_page(std::function<void()> done) override {
    log.push_back("flush");
    if (page_answers_at_once)
      done();
    else
      flush_answers.push_back(std::move(done));
  }
  void run_later(std::chrono::milliseconds delay, std::function<void()> action) override {
    timers.emplace_back(delay, std::move(action));
  }
};

// The order matters, since the vectors are compared element by element.
const std::vector<std::string> kFocus = {"show", "unminimize", "set_focus"};

TEST(TrayMenu, ShowSeparatorQuit) {
  auto menu = app::tray_menu();
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[0].id, "show_main_window");
  EXPECT_EQ(menu[0].text, "显示主窗口");
  // The empty id marks the separator, which has no action to report.
  EXPECT_TRUE(menu[1].id.empty());
  EXPECT_EQ(menu[2].id, "quit_app");
  EXPECT_EQ(menu[2].text, "退出程序");
  EXPECT_TRUE(menu[0].enabled && menu[2].enabled);
}

TEST(TrayMenu, Events) {
  struct Case {
    const char* id;
    std::vector<std::string> window_calls;
    std::vector<int> exits;
  };
  // Ids are matched with their case, so "Quit_app" does nothing, and neither does an empty id.
  const Case cases[] = {
      {"show_main_window", kFocus, {}},
      {"Quit_app", {}, {}},
      {"", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    FakeApp fake;
    app::on_tray_menu_event(fake, c.id);
    EXPECT_EQ(fake.main.calls, c.window_calls);
    EXPECT_EQ(fake.exits, c.exits);
  }
}

// Quitting asks the page to write pending edits and ends only when it has,
// or when the time limit passes first; it ends exactly once either way.
TEST(TrayMenu, QuitWritesPendingEditsFirstAndNeverWaitsLongerThanTheLimit) {
  const std::vector<std::string> flushed_then_exited = {"flush", "exit 0"};
  {
    SCOPED_TRACE("the page answers in time");
    FakeApp fake;
    app::on_tray_menu_event(fake, "quit_app");
    EXPECT_EQ(fake.log, std::vector<std::string>{"flush"});  // nothing ends while the page writes
    ASSERT_EQ(fake.flush_answers.size(), 1u);
    ASSERT_EQ(fake.timers.size(), 1u);
    EXPECT_EQ(fake.timers[0].first, app::kQuitFlushLimit);
    // Bounds the constant itself, so that raising it past ten seconds fails here.
    EXPECT_LE(app::kQuitFlushLimit, std::chrono::seconds(10));
    fake.flush_answers[0]();
    EXPECT_EQ(fake.log, flushed_then_exited);
    // Both the page's answer and the timer can end the program. Whichever comes second must find
    // the work done, or exits would hold two entries.
    fake.timers[0].second();  // the limit passing later changes nothing
    EXPECT_EQ(fake.exits, std::vector<int>{0});
  }
  {
    SCOPED_TRACE("the page does not answer in time");
    FakeApp fake;
    app::on_tray_menu_event(fake, "quit_app");
    ASSERT_EQ(fake.timers.size(), 1u);
    fake.timers[0].second();
    EXPECT_EQ(fake.log, flushed_then_exited);
    // The same race the other way round: the timer has already ended the program when the page
    // answers.
    fake.flush_answers.at(0)();  // a late answer does not end twice
    EXPECT_EQ(fake.exits, std::vector<int>{0});
  }
  {
    SCOPED_TRACE("the page is still handing over a long save when the limit passes");
    using std::chrono::milliseconds;
    FakeApp fake;
    app::on_tray_menu_event(fake, "quit_app");
    // Zero means the page was heard from just now, so the expired limit must lead to another timer
    // instead of an exit.
    fake.quiet = milliseconds(0);  // folder work running
    fake.timers.at(0).second();
    EXPECT_TRUE(fake.exits.empty());
    fake.quiet = milliseconds(2000);  // the save ended 2 s ago; its follower not yet sent
    fake.timers.at(1).second();
    EXPECT_TRUE(fake.exits.empty());
    // The next wait is only what is still missing from a full limit of silence. Were the limit
    // 5000 ms, 2000 ms of silence would leave a timer of 3000 ms.
    EXPECT_EQ(fake.timers.at(2).first, app::kQuitFlushLimit - milliseconds(2000));
    fake.quiet = app::kQuitFlushLimit;  // silent for the whole limit: the page hangs
    fake.timers.at(2).second();
    EXPECT_EQ(fake.log, flushed_then_exited);
  }
  {
    SCOPED_TRACE("a page that never stops sending is not waited for past the longest wait");
    FakeApp fake;
    app::on_tray_menu_event(fake, "quit_app");
    fake.quiet = std::chrono::milliseconds(0);
    // Adding up the delays stands in for a clock, so the longest wait is checked without any real
    // time passing.
    std::chrono::milliseconds waited{0};
    // The size is read again on each round because an action may add a further timer; the loop
    // ends at the first exit or when no timer is left.
    for (std::size_t i = 0; i < fake.timers.size() && fake.exits.empty(); ++i) {
      waited += fake.timers[i].first;
      fake.timers[i].second();
    }
    EXPECT_EQ(fake.exits, std::vector<int>{0});
    // Equality means the last delay is shortened to fit, so the total neither stops short of the
    // longest wait nor runs past it.
    EXPECT_EQ(waited, app::kQuitLongestWait);
  }
  {
    SCOPED_TRACE("nothing to write");
    FakeApp fake;
    // Here done runs inside flush_page, before the quit handler gets control back, so the handler
    // must cope with an answer that early.
    fake.page_answers_at_once = true;
    app::on_tray_menu_event(fake, "quit_app");
    EXPECT_EQ(fake.log, flushed_then_exited);
  }
}

TEST(TrayIcon, OnlyALeftReleaseOrLeftDoubleClickBringsTheWindowForward) {
  struct Case {
    TrayIconEvent event;
    bool focuses;
  };
  const Case cases[] = {
      {{Kind::Click, MouseButton::Left, ButtonState::Up}, true},
      {{Kind::Click, MouseButton::Left, ButtonState::Down}, false},
      {{Kind::Click, MouseButton::Right, ButtonState::Up}, false},
      {{Kind::Click, MouseButton::Middle, ButtonState::Up}, false},
      {{Kind::DoubleClick, MouseButton::Left, ButtonState::Up}, true},
      {{Kind::DoubleClick, MouseButton::Right, ButtonState::Up}, false},
      {{Kind::Enter, MouseButton::Left, ButtonState::Up}, false},
      {{Kind::Move, MouseButton::Left, ButtonState::Up}, false},
      {{Kind::Leave, MouseButton::Left, ButtonState::Up}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    FakeApp fake;
    app::on_tray_icon_event(fake, cases[i].event);
    // Comparing with an empty list also catches a handler that runs only some of the focus steps.
    EXPECT_EQ(fake.main.calls, cases[i].focuses ? kFocus : std::vector<std::string>{});
    EXPECT_TRUE(fake.exits.empty());
  }
}

TEST(MainWindow, FocusRunsEveryStepEvenWhenOneFails) {
  FakeApp fake;
  // Every step now reports failure, yet all three must be tried: a window that cannot be
  // unminimized may still take the focus.
  fake.main.failing = true;
  app::focus_main_window(fake);
  EXPECT_EQ(fake.main.calls, kFocus);

  FakeApp without;
  without.has_main = false;
  app::focus_main_window(without);  // nothing to do, nothing breaks
  app::on_tray_menu_event(without, "show_main_window");
  EXPECT_TRUE(without.main.calls.empty());
}

TEST(MainWindow, CloseRequestHidesInsteadOfClosing) {
  FakeWindow window;
  EXPECT_TRUE(app::on_close_requested(window, app::WindowEvent::CloseRequested));
  EXPECT_EQ(window.calls, std::vector<std::string>{"hide"});

  FakeWindow failing;
  failing.failing = true;
  // The close request counts as handled even if hiding fails; otherwise a failed hide would let
  // the window close.
  EXPECT_TRUE(app::on_close_requested(failing, app::WindowEvent::CloseRequested));

  FakeWindow other;
  EXPECT_FALSE(app::on_close_requested(other, app::WindowEvent::Other));
  EXPECT_TRUE(other.calls.empty());
}

// The start-up log sits beside the running executable.
std::filesystem::path startup_log() {
  // The /proc/self/exe link names the running binary, so the result does not depend on the working
  // directory.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "startup.log";
}

std::vector<std::string> log_lines_since(std::uintmax_t offset) {
  std::ifstream in(startup_log(), std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::vector<std::string> lines;
  // Cuts everything up to and including the first "] ", which leaves the message without its
  // varying prefix.
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find("] ") + 2));
  return lines;
}

std::uintmax_t log_size() {
  std::error_code ec;
  auto size = std::filesystem::file_size(startup_log(), ec);
  // A log that does not exist yet counts as size 0, so the lines are then read from the start.
  return ec ? 0 : size;
}

struct RecordingTray : app::TrayBuilder {
  std::optional<std::string> failure;
  std::vector<app::TrayIcon> built;
  app::Status build(const app::TrayIcon& icon, app::AppHandle&) override {
    // The icon is copied before the outcome is decided, so a test can inspect it after setup
    // returns, even for a failed build.
    built.push_back(icon);
    if (failure) return app::fail(*failure);
    return {};
  }
};

TEST(Setup, WithoutAWindowIconTheTrayUsesTheBuiltInImage) {
  auto ctx = app::build_app_context();
  // Takes away the configured icon to force the fallback image.
  ctx.window_icon.reset();
  auto image = app::tray_image(ctx);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 32);
  EXPECT_EQ(image->height, 32);
  // 32 x 32 pixels of 4 bytes each make 4096.
  EXPECT_EQ(image->pixels.size(), 4096u);
  // Not a blank image: the icon has opaque and transparent pixels.
  bool opaque = false, transparent = false;
  // Starts at 3 and steps by 4 to visit only the alpha byte of each pixel.
  for (size_t i = 3; i < image->pixels.size(); i += 4) {
    opaque |= image->pixels[i] == 255;
    transparent |= image->pixels[i] == 0;
  }
  EXPECT_TRUE(opaque && transparent);
}

// One test for every start-up log line, so no other test process of this
// suite appends to the same log meanwhile.
TEST(StartupLog, SetupTrayOutcomesAndSecondLaunch) {
  auto ctx = app::build_app_context();
  {
    SCOPED_TRACE("tray built");
    FakeApp fake;
    RecordingTray tray;
    // Taken just before the call, since the log keeps lines from earlier blocks and earlier runs.
    auto offset = log_size();
    EXPECT_TRUE(app::setup(fake, ctx, tray));
    ASSERT_EQ(tray.built.size(), 1u);
    const auto& icon = tray.built[0];
    EXPECT_EQ(icon.id, "main-tray");
    EXPECT_EQ(icon.tooltip, "Quillora");
    EXPECT_FALSE(icon.menu_on_left_click);
    EXPECT_EQ(icon.menu.size(), 3u);
    // The context still has its window icon here, so the tray must use those pixels and not the
    // built-in image.
    EXPECT_EQ(icon.image.pixels, ctx.window_icon->pixels);
    EXPECT_EQ(log_lines_since(offset), (std::vector<std::string>{"setup: begin", "setup: creating tray icon",
                                                                 "setup: tray icon OK", "setup: complete"}));
  }
  {
    SCOPED_TRACE("tray failed");
    FakeApp fake;
    RecordingTray tray;
    tray.failure = "no status notifier";
    auto offset = log_size();
    // A missing tray must not stop the program: setup still succeeds, and the reason appears only
    // in the log.
    EXPECT_TRUE(app::setup(fake, ctx, tray));
    EXPECT_EQ(log_lines_since(offset),
              (std::vector<std::string>{"setup: begin", "setup: creating tray icon",
                                        "setup: tray icon FAILED (non-fatal): no status notifier", "setup: complete"}));
  }
  {
    SCOPED_TRACE("second launch");
    FakeApp fake;
    fake.main.failing = true;  // a failing step does not stop the others
    auto offset = log_size();
    app::on_second_instance(fake, {"quillora", "--x"}, "/tmp");
    EXPECT_EQ(fake.main.calls, kFocus);
    EXPECT_EQ(log_lines_since(offset),
              std::vector<std::string>{"single-instance: secondary instance launch triggered, focusing main window"});
  }
}

}  // namespace
