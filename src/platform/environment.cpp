/*
 * Fills an Environment with functions that ask the system anew at each call. The object itself is
 * built once, on first use, and shared by reference.
 */
#include "platform/environment.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/folders.hpp"
#include "util/utf8.hpp"

namespace app::platform {
namespace {

std::optional<std::string> read_variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  std::string text(value);
  if (!app::is_valid_utf8(text)) return std::nullopt;
  return text;
}

std::optional<std::string> read_executable_folder() {
  auto folder = executable_folder();
  if (!folder) return std::nullopt;
  return folder->string();
}

std::optional<std::string> read_current_dir() {
  // With a null buffer and size 0, glibc allocates as much as the path needs, so the caller has to
  // free it.
  char* cwd = ::getcwd(nullptr, 0);
  if (!cwd) return std::nullopt;
  std::string text(cwd);
  std::free(cwd);
  return text;
}

bool path_exists(const std::string& path) {
  struct stat st;
  // A link whose target is missing counts as absent.
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

const Environment& process_environment() {
  // The order must follow the struct's fields: the two folder readers have the same type, so
  // swapping them would still compile.
  static const Environment env{PathStyle::posix, read_variable, read_executable_folder, read_current_dir,
                               path_exists};
  return env;
}

}  // namespace app::platform
