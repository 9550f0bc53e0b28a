// Reads or stores the provider key once and prints the outcome:
//   key_probe read          -> "ok:<key>" or "error:<text>"
//   key_probe store <key>   -> "ok:" or "error:<text>"
#include <cstdio>
#include <string>

#include "commands/bodies.hpp"

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "read") {
    auto key = app::commands::read_provider_key();
    std::printf("%s", key ? ("ok:" + *key).c_str() : ("error:" + key.error()).c_str());
    return 0;
  }
  if (mode == "store" && argc > 2) {
    auto stored = app::commands::store_provider_key(argv[2]);
    std::printf("%s", stored ? "ok:" : ("error:" + stored.error()).c_str());
    return 0;
  }
  return 2;
}
