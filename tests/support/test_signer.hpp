#pragma once
// A minisign key pair made in the test, and signatures in both forms
// ("ED": BLAKE2b-512 of the file signed; "Ed": the file itself signed).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace test {

class TestSigner {
 public:
  TestSigner();
  // The base64 of the public key file, as the program's configuration holds it.
  std::string public_key_setting() const;
  std::string sign(std::string_view file, std::string_view trusted_comment, bool prehashed = true) const;

 private:
  std::array<std::uint8_t, 8> key_id_{};
  std::array<std::uint8_t, 32> public_key_{};
  std::array<std::uint8_t, 64> secret_key_{};
};

}  // namespace test
