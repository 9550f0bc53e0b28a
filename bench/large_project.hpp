#pragma once
// A large, deterministic novel project for benchmarks: by default 10
// volumes x 5 units x 10 chapters (500 chapters of about 6,000 Chinese
// characters, ~3 million in all), 2 snapshots per chapter, 20 notes and 300
// story entities.
#include <string>

#include "util/json.hpp"
#include "util/result.hpp"

namespace bench {

struct LargeProjectShape {
  int volumes = 10;
  int units_per_volume = 5;
  int chapters_per_unit = 10;
  int chars_per_chapter = 6000;
  int snapshots_per_chapter = 2;
  int notes = 20;
  int entities = 300;
};

// The project's ProjectState, with every document's content.
app::Json make_large_project(const LargeProjectShape& shape = {});

// Creates `dir` when missing and saves the project into it through the
// program's own save path.
app::Status write_large_project(const std::string& dir, const LargeProjectShape& shape = {});

}  // namespace bench
