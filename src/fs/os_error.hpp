#pragma once
// The cause text of a failed file-system call: the system's message and the
// error number, "No such file or directory (os error 2)".
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace app::fs {

inline std::string os_error_cause(int errno_value) {
  return std::string(std::strerror(errno_value)) + " (os error " + std::to_string(errno_value) + ")";
}

inline std::string os_error_cause(const std::error_code& ec) { return os_error_cause(ec.value()); }

}  // namespace app::fs
