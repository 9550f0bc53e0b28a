#pragma once
// SipHash-1-3 (one compression round per 8-byte block, three finalization
// rounds) over a stream of bytes, with explicit keys and no random seed.
#include <cstdint>
#include <string_view>

namespace app {

class SipHasher13 {
 public:
  SipHasher13(std::uint64_t k0, std::uint64_t k1);
  void write(std::string_view bytes);
  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t m);

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;   // bytes not yet making a full block, little-endian
  unsigned tail_len_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace app
