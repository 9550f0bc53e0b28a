#pragma once
// The operating system's message for an error number, in the form every
// file-system cause takes in our error texts: "No such file or directory
// (os error 2)"; and how a failed write is put to the writer.
#include <string>
#include <system_error>

namespace app::platform {

std::string os_error_text(int error_number);

// The same form for an error code from std::filesystem; codes of other
// categories give their own message.
std::string os_error_text(const std::error_code& code);

// What a failed write means to the writer: the disk (or the user's quota)
// is full, the folder may not be written (a refused permission, a
// read-only file system), a name or path is longer than the system takes,
// or something else.
enum class WriteFault { kDiskFull, kNoPermission, kNameTooLong, kOther };
WriteFault write_fault(int error_number);

// The cause of a failed write into `folder` as the writer reads it: a full
// disk, a refused permission and a name over the system's limit are named
// in a sentence with the folder, followed by the system's own words; any
// other cause stays as it is.
std::string write_failure_text(int error_number, const std::string& folder, const std::string& cause);

}  // namespace app::platform
