// The back end's own time for the page's load and save of a project folder:
// the dispatcher answers the same calls with the same arguments the page
// sends, without the window and the bridge. The window benchmark compares
// the page's times with these.
//   command_time DIR ROUNDS   prints {"load":[ms...],"save":[ms...]}
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dispatcher.hpp"

namespace {

struct Answer {
  bool ok = false;
  app::Json value;
  std::string error;
};

Answer call(const std::string& name, app::Json args, double& ms) {
  Answer answer;
  app::Reply reply{[&](const app::Json& v) { answer.ok = true, answer.value = v; },
                   [&](const std::string& e) { answer.error = e; }};
  const auto started = std::chrono::steady_clock::now();
  app::dispatch_command(name, std::move(args), reply);
  ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return answer;
}

std::string list(const std::vector<double>& values) {
  std::string out = "[";
  for (double v : values) out += (out.size() > 1 ? "," : "") + std::to_string(v);
  return out + "]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DIR ROUNDS\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const int rounds = std::atoi(argv[2]);
  std::vector<double> loads, saves;
  for (int i = 0; i < rounds; ++i) {
    double ms = 0;
    Answer loaded = call("load_project", {{"dirPath", dir}}, ms);
    if (!loaded.ok || !loaded.value.is_string()) {
      std::fprintf(stderr, "load failed: %s\n", loaded.error.c_str());
      return 1;
    }
    loads.push_back(ms);
    Answer saved = call("save_project", {{"dirPath", dir}, {"stateJson", loaded.value}}, ms);
    if (!saved.ok) {
      std::fprintf(stderr, "save failed: %s\n", saved.error.c_str());
      return 1;
    }
    saves.push_back(ms);
  }
  std::printf("{\"load\":%s,\"save\":%s}\n", list(loads).c_str(), list(saves).c_str());
  return 0;
}
