#pragma once
// Work a command leaves for after its answer. In the window, the folder
// commands' thread sends the answer to the page first and then runs what was
// left, in order, before it takes the next command, so a later command (a
// backup, a load) and quitting still find it done. Anywhere else (a command
// answered on the calling thread, a test calling a body) it runs at once,
// where it is left. For writes nothing reads until the next command: the
// writer's save label need not wait for them.
#include <functional>
#include <vector>

namespace app::commands {

void after_answer(std::function<void()> work);

// Keeps what the commands run on this thread leave while it lives; `run`
// runs it. The folder commands' thread makes one around each command.
class AfterAnswer {
 public:
  AfterAnswer();
  ~AfterAnswer();
  AfterAnswer(const AfterAnswer&) = delete;
  AfterAnswer& operator=(const AfterAnswer&) = delete;
  // Runs what was left, in order; then nothing is kept any more.
  void run();

 private:
  std::vector<std::function<void()>> left_;
  std::vector<std::function<void()>>* outer_;
};

}  // namespace app::commands
