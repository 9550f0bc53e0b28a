#include "platform/startup_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "platform/app_files.hpp"

namespace app {

void append_startup_line(const std::filesystem::path& file, std::string_view message, const SystemClock& clock) {
  // Each line opens and closes the file anew, so lines of different runs or
  // processes never overwrite each other.
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  auto seconds = unix_seconds(clock());
  std::string line = "[" + (seconds ? std::to_string(*seconds) : std::string("?")) + "] ";
  line.append(message);
  line += '\n';
  [[maybe_unused]] ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

void log_startup(std::string_view message) {
  append_startup_line(place_beside_executable("startup.log", "velmora-scrivet-startup.log"), message,
                      [] { return std::chrono::system_clock::now(); });
}

}  // namespace app
