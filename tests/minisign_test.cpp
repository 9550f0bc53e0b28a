/*
 * Parses keys and signatures from text, checks them against the bytes of a file, and compares the
 * verdict with a table that changes one ingredient at a time. The test signer makes the keys and
 * signatures, and files are plain strings in memory. The remaining tests feed the parsers texts
 * they must refuse and look up single fields in a trusted comment.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/test_signer.hpp"
#include "util/minisign.hpp"

namespace ms = app::minisign;

namespace {

// A text that does not parse and a check that fails both come back as an error, so has_value()
// alone does not tell them apart. The case with one byte changed reuses the key and signature of
// the accepted case, so its refusal can come only from the check itself.
app::Status verify(const std::string& pubkey, const std::string& signature, const std::string& file) {
  auto key = ms::parse_public_key(pubkey);
  if (!key) return app::fail(key.error());
  auto sig = ms::parse_signature(signature);
  if (!sig) return app::fail(sig.error());
  return ms::verify_whole(*key, *sig, std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
}

// Replaces the trusted comment line while keeping the rest of the file.
std::string with_comment(std::string signature, const std::string& comment) {
  // The newline in the search text keeps the match from landing inside an "untrusted comment: "
  // line. 18 is the length of the searched text, newline included, so start is the first character
  // of the comment. The signature must contain such a line.
  auto start = signature.find("\ntrusted comment: ") + 18;
  auto end = signature.find('\n', start);
  return signature.replace(start, end - start, comment);
}

}  // namespace

// Both signature forms verify only the file and comment that were signed,
// and only against the key that signed them.
TEST(Minisign, VerifiesOnlyTheSignedFileAndCommentWithTheSigningKey) {
  test::TestSigner signer, stranger;
  const std::string file = "the new program\x01\x02\x03";
  const std::string comment = "timestamp:1700000000\tfile:quillora-2.2.0\tversion:2.2.0";
  for (bool prehashed : {true, false}) {
    SCOPED_TRACE(prehashed ? "ED" : "Ed");
    const std::string sig = signer.sign(file, comment, prehashed);
    struct Case {
      const char* name;
      std::string pubkey, signature, file;
      bool ok;
    };
    const Case cases[] = {
        {"signed file", signer.public_key_setting(), sig, file, true},
        {"one byte changed", signer.public_key_setting(), sig, "the new program\x01\x02\x04", false},
        {"byte appended", signer.public_key_setting(), sig, file + "x", false},
        {"comment changed", signer.public_key_setting(), with_comment(sig, "file:quillora-2.2.0\tversion:9.9.9"), file,
         false},
        {"another key", stranger.public_key_setting(), sig, file, false},
        {"another key's signature", signer.public_key_setting(), stranger.sign(file, comment, prehashed), file, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(verify(c.pubkey, c.signature, c.file).has_value(), c.ok);
    }
  }
}

TEST(Minisign, RefusesTextsThatAreNotKeysOrSignatures) {
  test::TestSigner signer;
  const std::string sig = signer.sign("x", "file:x\tversion:1");
  EXPECT_FALSE(ms::parse_public_key("not a key"));
  EXPECT_FALSE(ms::parse_public_key(""));
  EXPECT_FALSE(ms::parse_signature(""));
  EXPECT_FALSE(ms::parse_signature(sig.substr(0, sig.find("trusted comment"))));  // no trusted comment
  // "RU" starts the base64 of "ED"; "RV" is that of "ET", an unknown algorithm.
  const auto line = sig.find('\n') + 1;
  ASSERT_EQ(sig.substr(line, 2), "RU");
  std::string unknown_algorithm = sig;
  // 'U' is 20 and 'V' is 21 in base64, so this flips one bit of the second byte: 'D' (0x44)
  // becomes 'T' (0x54).
  unknown_algorithm[line + 1] = 'V';
  EXPECT_FALSE(ms::parse_signature(unknown_algorithm));
  EXPECT_TRUE(ms::parse_signature(sig));
}

TEST(Minisign, ReadsFieldsOfTheTrustedComment) {
  // One separator is a tab and the other a space, so a value has to end at either.
  const std::string comment = "timestamp:1\tfile:quillora-2.2.0 version:2.2.0";
  EXPECT_EQ(ms::comment_field(comment, "file"), "quillora-2.2.0");
  EXPECT_EQ(ms::comment_field(comment, "version"), "2.2.0");
  // A name that is merely the start of a field's name does not match.
  EXPECT_EQ(ms::comment_field(comment, "ver"), "");
  EXPECT_EQ(ms::comment_field("file:a", "file"), "a");
}
