/*
 * Sends a buffer to a descriptor by repeated writes, each resuming where the last short one
 * stopped.
 */
#include "platform/fd_write.hpp"

#include <unistd.h>

namespace app::platform {

void write_all_or_stop(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace app::platform
