// Saving an unchanged large project again, as the autosave does all day:
//   time: save_project into a folder that already holds the same state,
//     against save_project of that state into a new, empty folder (a new
//     database, no manuscript files);
//   size: project.sqlite after 20 saves of the same state, against after
//     the first.
// The two kinds of save alternate in this one process so both see the same
// machine state (page cache, allocator); medians are reported.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/bodies.hpp"
#include "large_project.hpp"

namespace stdfs = std::filesystem;

namespace {

constexpr int kSaves = 20;         // saves of the same state into one folder
constexpr int kNewEvery = 2;       // a save into a new folder after every second re-save

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "resave_bench: %s\n", what.c_str());
  std::exit(1);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double timed_save(const std::string& dir, const std::string& state_json) {
  auto t0 = std::chrono::steady_clock::now();
  if (auto st = app::commands::save_project(dir, state_json); !st) die("save into " + dir + ": " + st.error());
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double mib(std::uintmax_t bytes) { return bytes / 1048576.0; }

std::string list(const std::vector<double>& v) {
  std::string s;
  for (double x : v) s += std::to_string(static_cast<int>(x + 0.5)) + " ";
  return s;
}

}  // namespace

int main() {
  const stdfs::path root = stdfs::temp_directory_path() / ("quillora-resave-bench-" + std::to_string(::getpid()));
  const stdfs::path kept = root / "kept", fresh = root / "fresh";
  stdfs::create_directories(kept);

  const std::string state_json = app::dump_compact(bench::make_large_project());
  std::printf("stateJson %.1f MiB, %d saves of the same state\n", mib(state_json.size()), kSaves);

  // Not measured: a new folder for every save into a new database.
  auto new_folder = [&] {
    stdfs::remove_all(fresh);
    stdfs::create_directories(fresh);
  };

  std::vector<double> resave_ms, new_ms;
  new_ms.push_back(timed_save(kept.string(), state_json));  // the first save is into a new database too
  const std::uintmax_t first_size = stdfs::file_size(kept / "project.sqlite");
  for (int i = 2; i <= kSaves; ++i) {
    resave_ms.push_back(timed_save(kept.string(), state_json));
    if (i % kNewEvery == 0) {
      new_folder();
      new_ms.push_back(timed_save(fresh.string(), state_json));
    }
  }
  const std::uintmax_t last_size = stdfs::file_size(kept / "project.sqlite");

  const double r = median(resave_ms), n = median(new_ms);
  std::printf("re-save        %8.1f ms   save into a new database %8.1f ms   ratio %.2f   (target <= 1.3)\n", r, n,
              r / n);
  std::printf("project.sqlite %8.1f MiB after save 1, %.1f MiB after save %d   ratio %.2f   (target <= 1.1)\n",
              mib(first_size), mib(last_size), kSaves, static_cast<double>(last_size) / first_size);
  std::printf("runs (ms): re-save %s| new database %s\n", list(resave_ms).c_str(), list(new_ms).c_str());

  std::error_code ec;
  stdfs::remove_all(root, ec);
  return 0;
}
