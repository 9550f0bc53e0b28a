/*
 * A thread-local pointer names the list of the innermost live AfterAnswer; after_answer appends
 * there, or runs the work on the spot when the pointer is null.
 */
#include "commands/after_answer.hpp"

#include <utility>

namespace app::commands {
namespace {
thread_local std::vector<std::function<void()>>* kept = nullptr;
}  // namespace

void after_answer(std::function<void()> work) {
  if (kept)
    kept->push_back(std::move(work));
  else
    work();
}

AfterAnswer::AfterAnswer() : outer_(kept) { kept = &left_; }

AfterAnswer::~AfterAnswer() {
  run();
  kept = outer_;
}

void AfterAnswer::run() {
  // Switched back before the loop, so work that calls after_answer cannot grow left_ while it is
  // being iterated.
  kept = outer_;
  for (auto& work : left_) work();
  left_.clear();
}

}  // namespace app::commands
