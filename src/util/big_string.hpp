#pragma once
// Capacity for a string of tens of MiB (a whole project's JSON text).
#include <cstddef>
#include <string>

namespace app {

// Reserves `bytes` and, where the system offers it, asks for the memory to
// be backed by huge pages: on virtual machines, faulting tens of MiB in page
// by page costs several times the work of filling them.
void reserve_big_string(std::string& s, std::size_t bytes);

}  // namespace app
