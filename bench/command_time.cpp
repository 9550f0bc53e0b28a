// The back end's own time for the page's load and save of a project folder:
// the dispatcher answers the same calls with the same arguments the page
// sends, without the window and the bridge. The window benchmark compares
// the page's times with these.
//   command_time DIR ROUNDS   prints {"load":[ms...],"save":[ms...],"changes":[ms...]}
// "changes" is save_project_changes of one chapter typed into, after the
// first change set since the load (which writes everything) is done.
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
  // One chapter typed into, again and again, as the autosave sends it.
  double ms = 0;
  Answer loaded = call("load_project", {{"dirPath", dir}}, ms);
  app::Json base = *app::parse_json(loaded.value.get<std::string>());
  std::vector<double> changes;
  for (int i = 0; i <= rounds; ++i) {
    const std::size_t count = base["documents"].size();
    app::Json entries = app::Json::array();
    for (std::size_t k = 0; k < count; ++k) entries.push_back(k);
    app::Json doc = base["documents"][count / 2];
    doc["content"] = doc["content"].get<std::string>() + "又写下一句。";
    entries[count / 2] = doc;
    const std::string updated = "2030-01-01T00:00:" + std::to_string(10 + i) + ".000Z";
    app::Json set = {{"updatedAt", updated}};
    app::Json change_set = {{"base", {{"id", base["id"]}, {"updatedAt", base["updatedAt"]}}},
                            {"set", set},
                            {"unset", app::Json::array()},
                            {"lists", {{"documents", entries}}}};
    Answer saved = call("save_project_changes", {{"dirPath", dir}, {"changesJson", change_set.dump()}}, ms);
    if (!saved.ok || saved.value != true) {
      std::fprintf(stderr, "save of the changes failed: %s\n", saved.error.c_str());
      return 1;
    }
    if (i > 0) changes.push_back(ms);
    base["documents"][count / 2] = doc;
    base["updatedAt"] = updated;
  }
  std::printf("{\"load\":%s,\"save\":%s,\"changes\":%s}\n", list(loads).c_str(), list(saves).c_str(),
              list(changes).c_str());
  return 0;
}
