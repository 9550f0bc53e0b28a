#pragma once
// Runs the page's commands for the window. Work on project folders (loading,
// saving, backups, search...) goes to one worker thread, one call at a time
// in the order the calls came, so the window keeps taking keys while a long
// book is written and two saves never overlap; their answers are handed to
// the main loop, the only thread that may talk to the page. Every other
// command (the folder pickers, opening a web page, the provider key) runs
// at once on the calling thread, as dispatch_command does.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "shell/reply.hpp"
#include "util/json.hpp"

namespace app {

class CommandRunner {
 public:
  // `to_main_loop` runs an action on the main loop; callable from any thread.
  explicit CommandRunner(std::function<void(std::function<void()>)> to_main_loop);
  // Finishes, as finish() does.
  ~CommandRunner();
  CommandRunner(const CommandRunner&) = delete;
  CommandRunner& operator=(const CommandRunner&) = delete;

  // As dispatch_command: true when the name is one of ours. A folder
  // command is answered later, on the main loop.
  bool dispatch(const std::string& name, Json args, const Reply& reply);

  // How long since the page's last call came or the last folder work ended;
  // zero while folder work is queued or running. Quitting waits while the
  // page is still handing over its last edits.
  std::chrono::milliseconds quiet_for();

  // For quitting: takes no more work, lets the running call and the calls
  // already queued finish (they hold the writer's last edits), and joins
  // the worker. Answers that arrive after the main loop has ended are
  // dropped with it. Idempotent.
  void finish();

 private:
  void work();

  std::function<void(std::function<void()>)> to_main_loop_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool running_ = false;
  std::chrono::steady_clock::time_point last_activity_ = std::chrono::steady_clock::now();
  bool finishing_ = false;
  std::thread worker_;
};

}  // namespace app
