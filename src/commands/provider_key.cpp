// The AI provider key, kept in the system's credential store rather than in
// the page's storage. A failure is an error text: the page never receives an
// empty key in place of a failed read. The key itself is never logged.
#include "commands/bodies.hpp"
#include "platform/credential_store.hpp"

namespace app::commands {
namespace {

constexpr const char* kEntry = "ai-provider-key";
constexpr const char* kLabel = "Quillora AI provider key";

}  // namespace

Result<std::string> read_provider_key() {
  auto secret = platform::read_secret(kEntry);
  if (!secret) return fail("读取 AI 密钥失败: " + secret.error());
  return secret->value_or(std::string());  // nothing stored
}

Status store_provider_key(const std::string& key) {
  if (key.empty()) {
    if (auto cleared = platform::clear_secret(kEntry); !cleared) return fail("删除 AI 密钥失败: " + cleared.error());
    return {};
  }
  if (auto stored = platform::store_secret(kEntry, kLabel, key); !stored) return fail("保存 AI 密钥失败: " + stored.error());
  return {};
}

}  // namespace app::commands
