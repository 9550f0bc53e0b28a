#pragma once
// Full-text search of a project's index.
#include <string>
#include <string_view>

namespace app::commands {

// The excerpt of a substring hit: about 15 characters either side of the
// first occurrence of `query` in `body`, the occurrence wrapped in "===",
// "..." where the text is cut. When `body` does not hold the query (the hit
// was in the title), the first 30 characters of `body`.
std::string substring_preview(std::string_view body, std::string_view query);

}  // namespace app::commands
