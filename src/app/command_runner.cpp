#include "app/command_runner.hpp"

#include <pthread.h>

#include <memory>
#include <utility>

#include "app/dispatcher.hpp"
#include "commands/after_answer.hpp"

namespace app {

CommandRunner::CommandRunner(std::function<void(std::function<void()>)> to_main_loop)
    : to_main_loop_(std::move(to_main_loop)), worker_([this] { work(); }) {}

CommandRunner::~CommandRunner() { finish(); }

bool CommandRunner::dispatch(const std::string& name, Json args, const Reply& reply) {
  auto call = decode_call(name, std::move(args));
  if (!call) return false;
  {
    std::lock_guard lock(mutex_);
    last_activity_ = std::chrono::steady_clock::now();
  }
  if (!*call) {
    reply.reject(call->error());
    return true;
  }
  if (!runs_with_folder_work(**call)) {
    answer(reply, run_call(**call));
    return true;
  }
  // The reply is only ever touched on the main loop: it holds the page's
  // reply handle, which belongs to that thread.
  auto held = std::make_shared<Reply>(reply);
  auto job = [this, decoded = std::move(**call), held]() mutable {
    // What the command leaves for after its answer runs once the answer is
    // on its way, before the next command.
    commands::AfterAnswer later;
    auto result = std::make_shared<Result<Json>>(run_call(decoded));
    to_main_loop_([held = std::move(held), result] { answer(*held, *result); });
    later.run();
  };
  {
    std::lock_guard lock(mutex_);
    if (finishing_) return true;  // quitting: the page is going away unanswered
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

std::chrono::milliseconds CommandRunner::quiet_for() {
  std::lock_guard lock(mutex_);
  if (running_ || !jobs_.empty()) return std::chrono::milliseconds(0);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - last_activity_);
}

void CommandRunner::finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
}

void CommandRunner::work() {
  pthread_setname_np(pthread_self(), "folder-work");
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return finishing_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // finishing, and nothing left to run
      job = std::move(jobs_.front());
      jobs_.pop_front();
      running_ = true;
    }
    job();
    std::lock_guard lock(mutex_);
    running_ = false;
    last_activity_ = std::chrono::steady_clock::now();
  }
}

}  // namespace app
