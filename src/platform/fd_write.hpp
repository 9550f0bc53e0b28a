#pragma once
// Writing on the paths that have nobody to report a failure to (a panic,
// the crash report, a recorded error box): the bytes go to the descriptor
// until all are written or a write fails.
#include <string_view>

namespace app::platform {

void write_all_or_stop(int fd, std::string_view bytes);

}  // namespace app::platform
