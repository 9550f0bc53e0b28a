// A process killed at any moment of a save leaves a project that loads with,
// for every document, either its old or its new text: never an empty or a
// cut one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "commands/bodies.hpp"
#include "support/store_fixtures.hpp"

using app::Json;
using test_support::TempDir;
namespace cmd = app::commands;

namespace {

constexpr int kChapters = 24;

std::string chapter_text(char version, int i) {
  std::string unit = version == 'A' ? "甲乙丙丁" : "子丑寅卯辰巳";
  std::string text = "第" + std::to_string(i) + "章" + std::string(1, version) + "\n";
  for (int k = 0; k < 2000 + 37 * i; ++k) text += unit;
  return text;
}

std::string state_text(char version) {
  Json state = {{"id", "p"}, {"title", "书"}, {"updatedAt", std::string("T") + version}};
  Json binder = Json::array(), documents = Json::array(), snapshots = Json::array();
  for (int v = 0; v < 3; ++v)
    binder.push_back({{"id", "v" + std::to_string(v)}, {"type", "volume"}, {"title", "卷"}, {"sortOrder", v}});
  for (int i = 0; i < kChapters; ++i) {
    std::string id = "c" + std::to_string(i);
    binder.push_back({{"id", id}, {"parentId", "v" + std::to_string(i % 3)}, {"type", "chapter"}, {"title", "章"},
                      {"sortOrder", i}});
    documents.push_back({{"id", "d" + std::to_string(i)}, {"binderItemId", id}, {"content", chapter_text(version, i)}});
    // An older text: a file restored from it would be neither version.
    snapshots.push_back({{"id", "s" + std::to_string(i)}, {"documentId", "d" + std::to_string(i)},
                         {"content", "旧稿"}, {"createdAt", "1"}});
  }
  state["binder"] = binder;
  state["documents"] = documents;
  state["snapshots"] = snapshots;
  return app::dump_compact(state);
}

}  // namespace

TEST(SaveCrash, EveryDocumentLoadsWithItsOldOrNewText) {
  TempDir t;
  const std::string a = state_text('A'), b = state_text('B');
  ASSERT_TRUE(cmd::save_project(t.str(), a).has_value());

  // How long a child takes to save the new and then the old state: half the
  // kills are spread over that span, so they land in both saves and every
  // phase; the other half aim at the span in which the second save wrote its
  // manuscript files (read back from their modification times).
  auto t0 = std::chrono::system_clock::now();
  pid_t probe = fork();
  ASSERT_GE(probe, 0);
  if (probe == 0) _exit(cmd::save_project(t.str(), b) && cmd::save_project(t.str(), a) ? 0 : 3);
  int probe_status = 0;
  waitpid(probe, &probe_status, 0);
  ASSERT_TRUE(WIFEXITED(probe_status) && WEXITSTATUS(probe_status) == 0);
  auto span_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now() - t0).count();
  long first_write_us = span_us, last_write_us = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(t.path() / "manuscript")) {
    struct stat st;
    if (!entry.is_regular_file() || stat(entry.path().c_str(), &st) != 0) continue;
    auto at = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    long us = std::chrono::duration_cast<std::chrono::microseconds>(at - t0).count();
    first_write_us = std::min(first_write_us, us);
    last_write_us = std::max(last_write_us, us);
  }
  ASSERT_LE(first_write_us, last_write_us);

  std::mt19937 rng(12345);
  std::uniform_int_distribution<long> anywhere_us(0, span_us);
  std::uniform_int_distribution<long> writing_us(std::max(0L, first_write_us - span_us / 10),
                                                 last_write_us + span_us / 10);
  // Up to 100 kills in 20 s; on a slow or loaded machine it goes on past
  // that until 30 kills have been made, within a hard limit of 90 s.
  const auto start = std::chrono::steady_clock::now();
  auto keep_going = [&](int made) {
    auto elapsed = std::chrono::steady_clock::now() - start;
    if (made >= 100 || elapsed > std::chrono::seconds(90)) return false;
    return elapsed < std::chrono::seconds(20) || made < 30;
  };
  int kills = 0;
  std::set<std::string> seen_mixes;
  for (; keep_going(kills); ++kills) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (bool flip = true;; flip = !flip)
        if (!cmd::save_project(t.str(), flip ? b : a)) _exit(3);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(kills % 2 ? writing_us(rng) : anywhere_us(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself with " << WEXITSTATUS(status);

    auto loaded = cmd::load_project(t.str());
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    Json state = *app::parse_json(*loaded);
    ASSERT_EQ(state["documents"].size(), static_cast<std::size_t>(kChapters)) << "after kill " << kills;
    std::string mix;
    for (int i = 0; i < kChapters; ++i) {
      const std::string& content = state["documents"][i]["content"].get_ref<const std::string&>();
      bool old_text = content == chapter_text('A', i), new_text = content == chapter_text('B', i);
      ASSERT_TRUE(old_text || new_text) << "document " << i << " after kill " << kills << " holds "
                                        << content.size() << " bytes of neither version";
      mix += old_text ? 'A' : 'B';
    }
    seen_mixes.insert(mix);
  }
  EXPECT_GE(kills, 20) << "too few kills to mean anything";
  // Kills landed at different moments: more than one combination of texts was seen.
  EXPECT_GT(seen_mixes.size(), 1u);
  RecordProperty("kills", kills);
  RecordProperty("span_us", static_cast<int>(span_us));
  RecordProperty("writes_from_us", static_cast<int>(first_write_us));
  RecordProperty("writes_to_us", static_cast<int>(last_write_us));
  RecordProperty("mixes", static_cast<int>(seen_mixes.size()));
}
