#pragma once
// A helper of the project operation suites, beside support/store_fixtures.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace ops_test {

// Names directly inside a folder, sorted.
inline std::vector<std::string> entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ops_test
