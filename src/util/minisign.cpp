/*
 * Reads minisign keys and signatures and checks update packages against them with libsodium. Both
 * parsers split the text into trimmed lines, decode the base64 and slice the bytes by position. A
 * caller verifies either the whole file or a 64-byte hash it gathered with the streaming hasher;
 * both routes end in one function that checks the key id, the file signature and the signature
 * over the trusted comment. Errors come back as texts for the user.
 */
#include "util/minisign.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace app::minisign {
namespace {

bool sodium_ready() {
  // The static runs sodium_init once, even with several threads; it returns 1 when the library was
  // already started, so only negative values are failures.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Blank lines are dropped, so the callers' line counts ignore them. The views point into `text`,
// which must outlive the result.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!trim(line).empty()) lines.push_back(trim(line));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

Result<std::vector<std::uint8_t>> base64(std::string_view text) {
  // Decoded bytes are never more than the base64 characters, so the text's length is room enough;
  // the buffer is cut to the real length afterwards.
  std::vector<std::uint8_t> out(text.size());
  size_t length = 0;
  // No characters are ignored and no end pointer is passed, so a stray character anywhere makes
  // the whole decode fail.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return fail("不是有效的 base64 文本");
  out.resize(length);
  return out;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

Result<PublicKey> parse_public_key(std::string_view text) {
  if (!sodium_ready()) return fail("签名组件无法启动");
  text = trim(text);
  std::string decoded_file;
  // The configured key is the base64 of the whole key file.
  if (text.find('\n') == std::string_view::npos && !starts_with(text, "untrusted comment:")) {
    auto file = base64(text);
    // A decode of exactly 42 bytes is the bare key (2 + 8 + 32), which stays as text for the lines
    // below. Other sizes are taken as the encoded key file.
    if (file && file->size() != 42) {
      // decoded_file is declared outside this block because `text`, and later the lines, are views
      // into it.
      decoded_file.assign(file->begin(), file->end());
      text = decoded_file;
    }
  }
  auto lines = lines_of(text);
  std::string_view key_line;
  if (lines.size() == 1) key_line = lines[0];
  else if (lines.size() == 2 && starts_with(lines[0], "untrusted comment:")) key_line = lines[1];
  else return fail("公钥不是 minisign 公钥");
  auto bytes = base64(key_line);
  // The size test comes first, so the two index reads and the copies below stay in range.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
    return fail("公钥不是 minisign Ed25519 公钥");
  PublicKey key;
  std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
  std::copy_n(bytes->begin() + 10, 32, key.key.begin());
  return key;
}

Result<Signature> parse_signature(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.size() != 4 || !starts_with(lines[0], "untrusted comment:") || !starts_with(lines[2], "trusted comment: "))
    return fail("签名不是 minisign 签名");
  auto sig = base64(lines[1]);
  // 74 bytes are the 2-byte algorithm, 8-byte key id and 64-byte signature.
  if (!sig || sig->size() != 74) return fail("签名不是 minisign 签名");
  Signature out;
  if ((*sig)[0] != 'E') return fail("不支持的签名算法");
  if ((*sig)[1] == 'D') out.prehashed = true;
  else if ((*sig)[1] != 'd') return fail("不支持的签名算法");
  std::copy_n(sig->begin() + 2, 8, out.key_id.begin());
  std::copy_n(sig->begin() + 10, 64, out.signature.begin());
  // The trusted comment is the rest of its line, exactly as signed.
  out.trusted_comment = std::string(lines[2].substr(std::strlen("trusted comment: ")));
  auto global = base64(lines[3]);
  if (!global || global->size() != 64) return fail("签名缺少可信说明的签名");
  std::copy_n(global->begin(), 64, out.global_signature.begin());
  return out;
}

namespace {

Status verify_message(const PublicKey& key, const Signature& sig, const std::uint8_t* message, size_t length) {
  if (!sodium_ready()) return fail("签名组件无法启动");
  // Comparing ids first lets a package signed with another key get its own message instead of a
  // plain mismatch.
  if (sig.key_id != key.key_id) return fail("更新包由另一把密钥签名");
  if (crypto_sign_verify_detached(sig.signature.data(), message, length, key.key.data()) != 0)
    return fail("更新包与签名不符");
  // The second signature covers the 64 signature bytes followed directly by the comment, with no
  // separator, so the message is rebuilt in that order.
  std::vector<std::uint8_t> global(sig.signature.begin(), sig.signature.end());
  global.insert(global.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), global.data(), global.size(), key.key.data()) != 0)
    return fail("签名的可信说明被改动");
  return {};
}

}  // namespace

Status verify_prehashed(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t, 64> file_hash) {
  // Without this, a signature made over the file itself would be checked against a hash.
  if (!sig.prehashed) return fail("签名不是预哈希形式");
  return verify_message(key, sig, file_hash.data(), file_hash.size());
}

Status verify_whole(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t> file) {
  if (sig.prehashed) {
    Blake2b hash;
    hash.update(file);
    auto digest = hash.finish();
    return verify_prehashed(key, sig, digest);
  }
  return verify_message(key, sig, file.data(), file.size());
}

Blake2b::Blake2b() {
  (void)sodium_ready();
  // No key and a 64-byte output; finish must ask for the same length.
  crypto_generichash_blake2b_init(&state_, nullptr, 0, 64);
}

void Blake2b::update(std::span<const std::uint8_t> chunk) {
  crypto_generichash_blake2b_update(&state_, chunk.data(), chunk.size());
}

// Ends the stream: call it once, after the last update.
std::array<std::uint8_t, 64> Blake2b::finish() {
  std::array<std::uint8_t, 64> out{};
  crypto_generichash_blake2b_final(&state_, out.data(), out.size());
  return out;
}

std::string comment_field(std::string_view trusted_comment, std::string_view name) {
  std::string_view rest = trusted_comment;
  while (!rest.empty()) {
    auto end = rest.find_first_of(" \t");
    std::string_view field = rest.substr(0, end);
    // The strict size test keeps the index of the colon in range and skips the empty fields
    // between doubled separators. For name "file", the field "file:a:b" yields "a:b", and the
    // first match wins.
    if (field.size() > name.size() && field.substr(0, name.size()) == name && field[name.size()] == ':')
      return std::string(field.substr(name.size() + 1));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace app::minisign
