// Writes the benchmark's large project: a project folder (through the
// program's own save), and/or its ProjectState JSON text.
//   gen_large_project --out DIR [--json FILE|-] [--volumes N] [--units-per-volume N]
//                     [--chapters-per-unit N] [--notes N] [--entities N]
// The texts are drawn in a fixed order, so a smaller shape holds the same
// first chapter as the full one (--volumes 1 --units-per-volume 1
// --chapters-per-unit 1 --notes 0 --entities 0 gives a one-chapter book).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "large_project.hpp"

int main(int argc, char** argv) {
  std::string out_dir, json_file;
  bench::LargeProjectShape shape;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--out") out_dir = value();
    else if (arg == "--json") json_file = value();
    else if (arg == "--volumes") shape.volumes = std::atoi(value().c_str());
    else if (arg == "--units-per-volume") shape.units_per_volume = std::atoi(value().c_str());
    else if (arg == "--chapters-per-unit") shape.chapters_per_unit = std::atoi(value().c_str());
    else if (arg == "--notes") shape.notes = std::atoi(value().c_str());
    else if (arg == "--entities") shape.entities = std::atoi(value().c_str());
    else {
      std::fprintf(stderr,
                   "usage: %s --out DIR [--json FILE|-] [--volumes N] [--units-per-volume N] [--chapters-per-unit N] "
                   "[--notes N] [--entities N]\n",
                   argv[0]);
      return 2;
    }
  }
  if (out_dir.empty() && json_file.empty()) {
    std::fprintf(stderr, "nothing to do: give --out DIR and/or --json FILE\n");
    return 2;
  }
  if (!json_file.empty()) {
    std::string text = app::dump_compact(bench::make_large_project(shape));
    if (json_file == "-") {
      std::cout << text;
    } else {
      std::ofstream(json_file, std::ios::binary) << text;
    }
  }
  if (!out_dir.empty()) {
    if (auto st = bench::write_large_project(out_dir, shape); !st) {
      std::fprintf(stderr, "save failed: %s\n", st.error().c_str());
      return 1;
    }
  }
  return 0;
}
