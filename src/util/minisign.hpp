#pragma once
// Checking minisign signatures (Ed25519) of update packages.
//
// A public key file is one comment line and the base64 of "Ed", an 8-byte
// key id and the 32-byte key. A signature file is an untrusted comment
// line, the base64 of the algorithm ("Ed": the file itself is signed; "ED":
// its BLAKE2b-512 hash is signed), the key id and the 64-byte signature, a
// "trusted comment: " line, and the base64 of a second signature over the
// first signature followed by the trusted comment. Both signatures must
// verify, so neither the file nor the trusted comment can be changed.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <sodium.h>

#include "util/result.hpp"

namespace app::minisign {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED"
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// The text of a public key file, or the base64 of that text.
Result<PublicKey> parse_public_key(std::string_view text);

Result<Signature> parse_signature(std::string_view text);

// Succeeds only when both signatures verify against `key`; the hashed form
// needs the file's BLAKE2b-512 hash (see Blake2b), the legacy form the bytes.
Status verify_prehashed(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t, 64> file_hash);
Status verify_whole(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t> file);

// BLAKE2b-512 over a stream of chunks.
class Blake2b {
 public:
  Blake2b();
  void update(std::span<const std::uint8_t> chunk);
  std::array<std::uint8_t, 64> finish();

 private:
  crypto_generichash_blake2b_state state_{};
};

// The value of a "name:value" field of a trusted comment (fields are
// separated by tabs or spaces), or empty when absent.
std::string comment_field(std::string_view trusted_comment, std::string_view name);

}  // namespace app::minisign
