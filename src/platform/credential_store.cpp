// The AI provider key in the desktop's Secret Service (libsecret), under the
// application's identifier. Failures come back as error texts: the caller
// never receives an empty key in place of a failed read, and nothing falls
// back to storing the key in clear. The key itself is never logged.
#include <libsecret/secret.h>

#include "commands/bodies.hpp"

namespace app::commands {
namespace {

const SecretSchema* provider_key_schema() {
  static const SecretSchema schema = {
      "com.korvane.scrivetaidwel",
      SECRET_SCHEMA_NONE,
      {
          {"entry", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

constexpr const char* kEntry = "ai-provider-key";
constexpr const char* kLabel = "Quillora AI provider key";

std::string failure(const char* what, GError* error) {
  std::string text = std::string(what) + ": " + (error && error->message ? error->message : "unknown error");
  if (error) g_error_free(error);
  return text;
}

}  // namespace

Result<std::string> read_provider_key() {
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(provider_key_schema(), nullptr, &error, "entry", kEntry, nullptr);
  if (error) {
    if (secret) secret_password_free(secret);
    return fail(failure("读取 AI 密钥失败", error));
  }
  if (!secret) return std::string();  // nothing stored
  std::string key(secret);
  secret_password_free(secret);  // wipes the copy libsecret handed us
  return key;
}

Status store_provider_key(const std::string& key) {
  GError* error = nullptr;
  if (key.empty()) {
    // Removing an entry that does not exist is no failure.
    secret_password_clear_sync(provider_key_schema(), nullptr, &error, "entry", kEntry, nullptr);
    if (error) return fail(failure("删除 AI 密钥失败", error));
    return {};
  }
  gboolean ok = secret_password_store_sync(provider_key_schema(), SECRET_COLLECTION_DEFAULT, kLabel, key.c_str(),
                                           nullptr, &error, "entry", kEntry, nullptr);
  if (error) return fail(failure("保存 AI 密钥失败", error));
  if (!ok) return fail(failure("保存 AI 密钥失败", nullptr));
  return {};
}

}  // namespace app::commands
