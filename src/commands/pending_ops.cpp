// Bodies whose implementation has not landed yet answer with an error, never
// with a pretended success. This file goes away when they land.
#include "commands/bodies.hpp"

namespace app::commands {
namespace {
const char* const kPending = "该功能尚未完成";
}
Result<std::string> create_project(const std::string&, const std::string&) { return fail(kPending); }
Result<Json> search_project(const std::string&, const std::string&) { return fail(kPending); }
}  // namespace app::commands
