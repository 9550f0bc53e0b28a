#pragma once
// One answer to a call of the page: resolve with a JSON value, or reject
// with an error text. Every call is answered exactly once.
#include <functional>
#include <string>

#include "util/json.hpp"

namespace app {

struct Reply {
  std::function<void(const Json&)> resolve;
  std::function<void(const std::string&)> reject;
};

}  // namespace app
