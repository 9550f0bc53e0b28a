/*
 * Words error numbers for people and sorts failed writes into kinds. write_failure_text takes the
 * kind from write_fault and puts a sentence with the folder before the caller's cause.
 */
#include "platform/os_error.hpp"

#include <cerrno>
#include <cstring>

namespace app::platform {

std::string os_error_text(int error_number) {
  char buffer[256];
  // GNU strerror_r: returns the message, which may or may not live in buffer.
  const char* message = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}

std::string os_error_text(const std::error_code& code) {
  // On Linux both categories carry errno values, which strerror_r understands; other categories
  // number their errors their own way.
  if (code.category() == std::system_category() || code.category() == std::generic_category())
    return os_error_text(code.value());
  return code.message();
}

WriteFault write_fault(int error_number) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT:
      return WriteFault::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return WriteFault::kNoPermission;
    case ENAMETOOLONG:
      return WriteFault::kNameTooLong;
    default:
      return WriteFault::kOther;
  }
}

// ENOSPC with folder "/a" and cause "c" gives "磁盘空间不足（/a）：c"; EIO falls under kOther and gives
// just "c".
std::string write_failure_text(int error_number, const std::string& folder, const std::string& cause) {
  switch (write_fault(error_number)) {
    case WriteFault::kDiskFull:
      return "磁盘空间不足（" + folder + "）：" + cause;
    case WriteFault::kNoPermission:
      return "没有写入权限（" + folder + "）：" + cause;
    case WriteFault::kNameTooLong:
      return "名称超出系统长度限制（" + folder + "）：" + cause;
    case WriteFault::kOther:
      break;
  }
  return cause;
}

}  // namespace app::platform
