#pragma once
// The operating system's message for an error number, in the form every
// file-system cause takes in our error texts: "No such file or directory
// (os error 2)".
#include <string>
#include <system_error>

namespace app::platform {

std::string os_error_text(int error_number);

// The same form for an error code from std::filesystem; codes of other
// categories give their own message.
std::string os_error_text(const std::error_code& code);

}  // namespace app::platform
