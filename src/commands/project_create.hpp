#pragma once
// A new project from the built-in template: one volume, one unit, one
// chapter and one note.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace app::commands {

// The seven record ids of a new project (project, chapter, volume, unit,
// note, chapter document, note document): "id-" and the clock's microseconds
// since 1970, each strictly greater than the one before even when the clock
// stands still or goes back.
std::vector<std::string> template_ids(const std::function<std::int64_t()>& micros_now);

}  // namespace app::commands
