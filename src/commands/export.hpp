#pragma once
// Plain-text exports written into a project's `exports` folder.
#include <string_view>

namespace app::commands {

// Whether `file_name` may be written as an export: 1 to 180 bytes of UTF-8,
// no control character or separator, none of the characters Windows refuses
// in names, no reserved device name, and the extension "md" or "txt".
bool is_valid_export_name(std::string_view file_name);

}  // namespace app::commands
