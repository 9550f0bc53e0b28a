// The window's command runner: project folder work off the calling thread,
// one call at a time in order, each answered through the main loop; other
// commands at once; finishing lets queued work end first.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/command_runner.hpp"
#include "support/store_fixtures.hpp"

using app::Json;
using test_support::read_file;
using test_support::TempDir;

namespace {

// A main loop the test turns by hand: actions wait until run().
struct HandTurnedLoop {
  // Guards both vectors, because `post` is called from the runner's thread while the test's thread
  // owns the loop.
  std::mutex mutex;
  std::vector<std::function<void()>> actions;
  std::vector<std::thread::id> posted_from;
  void post(std::function<void()> action) {
    std::lock_guard lock(mutex);
    actions.push_back(std::move(action));
    posted_from.push_back(std::this_thread::get_id());
  }
  void run() {
    // The waiting actions are swapped out under the lock and run after it is released. An action
    // that posts again therefore does not deadlock; what it posts waits for the next `run()`.
    std::vector<std::function<void()>> now;
    {
      std::lock_guard lock(mutex);
      now.swap(actions);
    }
    for (auto& action : now) action();
  }
};

}  // namespace

TEST(CommandRunner, FolderWorkRunsInOrderOffTheCallingThreadAndIsAnsweredOnTheLoop) {
  TempDir t;
  HandTurnedLoop loop;
  std::vector<std::string> answers;
  // `name` is captured by value because the parameter is gone when the answer arrives, while
  // `answers` is shared by reference and outlives the runner.
  auto reply = [&](std::string name) {
    return app::Reply{[&answers, name](const Json& v) { answers.push_back(name + " " + v.dump()); },
                      [&answers, name](const std::string& e) { answers.push_back(name + " failed: " + e); }};
  };
  {
    // The runner is destroyed at the end of this block, before `loop.run()`, so the answers it
    // posted must work without it.
    app::CommandRunner runner([&](std::function<void()> action) { loop.post(std::move(action)); });
    const std::string state = R"({"id":"p","updatedAt":"T1","binder":[{"id":"c","type":"chapter","title":"章"}],)"
                              R"("documents":[{"id":"d","binderItemId":"c","content":"一"}]})";
    // `base` repeats the id and `updatedAt` of the state above, so these changes build on the
    // whole save queued before them.
    const std::string changes = R"({"base":{"id":"p","updatedAt":"T1"},"set":{"updatedAt":"T2"},)"
                                R"("lists":{"documents":[{"id":"d","binderItemId":"c","content":"一二"}]}})";
    ASSERT_TRUE(runner.dispatch("save_project", {{"dirPath", t.str()}, {"stateJson", state}}, reply("whole")));
    ASSERT_TRUE(runner.dispatch("save_project_changes", {{"dirPath", t.str()}, {"changesJson", changes}}, reply("changes")));
    // Not ours, and bad arguments: answered at once, as before.
    EXPECT_FALSE(runner.dispatch("no_such_command", Json::object(), reply("unknown")));
    // The return value says whether the runner takes the command, not whether it succeeds: this
    // call returns true and is rejected through its reply. The unknown command returned false and
    // its reply was left alone, which is why just one answer is expected next.
    ASSERT_TRUE(runner.dispatch("load_project", Json::object(), reply("load")));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].starts_with("load failed: invalid args `dirPath`")) << answers[0];
    // Quitting waits for the queued saves.
    runner.finish();
  }
  EXPECT_EQ(answers.size(), 1u) << "nothing is answered before the loop runs the answers";
  // `run()` does not clear these ids, and after `finish()` the queued work is done, so they can be
  // read here without the lock.
  for (auto from : loop.posted_from) EXPECT_NE(from, std::this_thread::get_id());
  loop.run();
  // `answers[0]` is compared with itself because its text was checked above; what counts here is
  // that the two saves follow it in the order they were dispatched.
  EXPECT_EQ(answers, (std::vector<std::string>{answers[0], "whole null", "changes true"}));
  // The text comes from the changes, "一二", not from the first save's "一", so both saves reached
  // the folder in order.
  EXPECT_EQ(read_file(t.path() / "manuscript" / "章_1_章.md"), "一二");
}

TEST(CommandRunner, ASavesProjectJsonFollowsItsAnswerAndPrecedesTheNextCommand) {
  TempDir t;
  // Gives "none" when the file does not yield valid JSON, which is how a copy not yet written
  // shows up, and an empty string when `updatedAt` is missing.
  const auto copy_time = [](const std::filesystem::path& file) {
    auto copy = app::parse_json(read_file(file));
    return copy ? copy->value("updatedAt", std::string()) : std::string("none");
  };
  const std::string state = R"({"id":"p","updatedAt":"T1","binder":[{"id":"c","type":"chapter","title":"章"}],)"
                            R"("documents":[{"id":"d","binderItemId":"c","content":"一"}]})";
  const std::string changes = R"({"base":{"id":"p","updatedAt":"T1"},"set":{"updatedAt":"T2"},)"
                              R"("lists":{"documents":[{"id":"d","binderItemId":"c","content":"一二"}]}})";
  HandTurnedLoop loop;
  std::vector<std::string> copy_when_answered;
  std::vector<std::string> answers;
  const auto reply = [&](std::string name) {
    return app::Reply{[&answers, name](const Json&) { answers.push_back(name); },
                      [&answers, name](const std::string& e) { answers.push_back(name + " failed: " + e); }};
  };
  {
    // The copy is looked at when an answer is posted, not when the loop later runs it. The first
    // save posts with no copy there ("none"), the second finds the first one's "T1", and the
    // backup finds "T2".
    app::CommandRunner runner([&](std::function<void()> action) {
      copy_when_answered.push_back(copy_time(t.path() / "project.json"));
      loop.post(std::move(action));
    });
    ASSERT_TRUE(runner.dispatch("save_project", {{"dirPath", t.str()}, {"stateJson", state}}, reply("whole")));
    ASSERT_TRUE(runner.dispatch("save_project_changes", {{"dirPath", t.str()}, {"changesJson", changes}}, reply("changes")));
    ASSERT_TRUE(runner.dispatch("backup_project", {{"dirPath", t.str()}}, reply("backup")));
    // Besides letting the queue end, this makes `copy_when_answered`, which is filled without a
    // lock, ready to be read by the test.
    runner.finish();
  }
  loop.run();
  EXPECT_EQ(answers, (std::vector<std::string>{"whole", "changes", "backup"}));
  // Each save answers before its copy is written; the next command finds it written.
  EXPECT_EQ(copy_when_answered, (std::vector<std::string>{"none", "T1", "T2"}));
  EXPECT_EQ(copy_time(t.path() / "project.json"), "T2");
  int backups = 0;
  for (auto& entry : std::filesystem::directory_iterator(t.path() / "backups")) {
    // A backup holding "T2" shows that the second save's copy was already written when the backup
    // ran.
    EXPECT_EQ(copy_time(entry.path() / "project.json"), "T2") << entry.path();
    ++backups;
  }
  // Without this count, an empty `backups` folder would pass, since the loop would check nothing.
  EXPECT_GT(backups, 0);
}
