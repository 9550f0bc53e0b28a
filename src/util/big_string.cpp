#include "util/big_string.hpp"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace app {

void reserve_big_string(std::string& s, std::size_t bytes) {
  s.reserve(bytes);
#ifdef __linux__
  constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
  auto begin = (reinterpret_cast<std::uintptr_t>(s.data()) + kHuge - 1) & ~(kHuge - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(s.data()) + s.capacity()) & ~(kHuge - 1);
  // Only a hint: the string works the same when it is refused.
  if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace app
