/*
 * Produces a public key and signatures in minisign's text layout with libsodium, so a test can
 * configure the program with the key and sign whatever it serves. Each object makes its own random
 * key pair and key id in the constructor, which has to initialise libsodium first. The same key id
 * goes into the public key text and the signature text, which is how a verifier matches the two.
 */
#include "support/test_signer.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace test {
namespace {

std::string to_base64(const std::vector<std::uint8_t>& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  // The length from libsodium counts the terminating zero: 3 bytes give 5, cut here to 4
  // characters.
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

}  // namespace

TestSigner::TestSigner() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium");
  crypto_sign_keypair(public_key_.data(), secret_key_.data());
  randombytes_buf(key_id_.data(), key_id_.size());
}

std::string TestSigner::public_key_setting() const {
  // The key line packs 2 letters, 8 id bytes and 32 key bytes, 42 in all.
  std::vector<std::uint8_t> key = {'E', 'd'};
  key.insert(key.end(), key_id_.begin(), key_id_.end());
  key.insert(key.end(), public_key_.begin(), public_key_.end());
  std::string file = "untrusted comment: test public key\n" + to_base64(key) + "\n";
  // The two-line text is encoded once more as a whole, so the setting fits on one line.
  return to_base64(std::vector<std::uint8_t>(file.begin(), file.end()));
}

std::string TestSigner::sign(std::string_view file, std::string_view trusted_comment, bool prehashed) const {
  std::vector<std::uint8_t> message(file.begin(), file.end());
  if (prehashed) {
    std::vector<std::uint8_t> hash(64);
    crypto_generichash_blake2b(hash.data(), hash.size(), message.data(), message.size(), nullptr, 0);
    message = hash;
  }
  std::array<std::uint8_t, 64> sig{};
  crypto_sign_detached(sig.data(), nullptr, message.data(), message.size(), secret_key_.data());
  // The second letter tells the verifier whether the signature covers the hash or the file itself.
  std::vector<std::uint8_t> line = {'E', static_cast<std::uint8_t>(prehashed ? 'D' : 'd')};
  line.insert(line.end(), key_id_.begin(), key_id_.end());
  line.insert(line.end(), sig.begin(), sig.end());
  // The second signature covers the first one's 64 bytes followed by the trusted comment, so
  // changing either breaks it.
  std::vector<std::uint8_t> global(sig.begin(), sig.end());
  global.insert(global.end(), trusted_comment.begin(), trusted_comment.end());
  std::array<std::uint8_t, 64> global_sig{};
  crypto_sign_detached(global_sig.data(), nullptr, global.data(), global.size(), secret_key_.data());
  return "untrusted comment: signature from test key\n" + to_base64(line) + "\ntrusted comment: " +
         std::string(trusted_comment) + "\n" + to_base64(std::vector<std::uint8_t>(global_sig.begin(), global_sig.end())) +
         "\n";
}

}  // namespace test
