// search_project on the large benchmark project: the median time of one
// command call (open, query, close) for a Latin word, a two-character
// Chinese word, a Latin phrase and a longer Chinese phrase.
//
//   search_bench [--dir DIR] [--runs N]
//
// The project is generated into DIR (a temporary folder by default) with a
// few English sentences added to every tenth chapter, since the generated
// prose is all Chinese.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/bodies.hpp"
#include "large_project.hpp"

namespace stdfs = std::filesystem;
using app::Json;

namespace {

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "search_bench: %s\n", what.c_str());
  std::exit(1);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The Chinese phrase: eight characters from the middle of one chapter.
std::string chinese_phrase(const Json& state) {
  const std::string& text = state["documents"][250]["content"].get_ref<const std::string&>();
  std::size_t at = text.size() / 2;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return text.substr(at, 8 * 3);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  int runs = 21;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--dir") dir = argv[i + 1];
    else if (flag == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    else die("unknown flag " + flag);
  }
  const bool temporary = dir.empty();
  if (temporary) dir = (stdfs::temp_directory_path() / ("search-bench-" + std::to_string(::getpid()))).string();

  Json state = bench::make_large_project();
  Json& documents = state["documents"];
  for (std::size_t i = 0; i < documents.size(); i += 10) {
    documents[i]["content"] = documents[i]["content"].get<std::string>() +
                              "\n\nThe old lantern flickered over the harbour, and the ferry bell rang twice.";
  }
  std::string phrase = chinese_phrase(state);
  stdfs::create_directories(dir);
  auto t0 = std::chrono::steady_clock::now();
  if (auto saved = app::commands::save_project(dir, app::dump_compact(state)); !saved) die(saved.error());
  double save_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("project: %zu binder items, %zu documents, %zu entities; saved in %.1f s\n", state["binder"].size(),
              documents.size(), state["storyEntities"].size(), save_s);

  struct Query {
    const char* label;
    std::string text;
  };
  const Query queries[] = {
      {"Latin word", "lantern"},
      {"two-character Chinese word", "中国"},
      {"Latin phrase", "old lantern flickered"},
      {"Chinese phrase (8 characters)", phrase},
  };
  std::printf("%-32s %-26s %6s %12s\n", "query", "text", "hits", "median ms");
  for (const auto& q : queries) {
    std::vector<double> times;
    std::size_t hits = 0;
    for (int r = 0; r < runs; ++r) {
      auto start = std::chrono::steady_clock::now();
      auto result = app::commands::search_project(dir, q.text);
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      if (!result) die(result.error());
      hits = result->size();
    }
    std::printf("%-32s %-26s %6zu %12.2f\n", q.label, q.text.c_str(), hits, median(times));
  }
  if (temporary) stdfs::remove_all(dir);
  return 0;
}
