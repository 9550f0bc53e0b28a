/*
 * Reads, stores and clears secrets by entry name, through libsecret's blocking calls unless a
 * replacement is set. Each public function looks at its own slot of the injected store, so a
 * replacement with only `read` set still sends storing and clearing to the real service. Failures
 * of the service pass through one helper that takes the message and frees the error.
 */
#include "platform/credential_store.hpp"

#include <libsecret/secret.h>

namespace app::platform {
namespace {

SecretStore& injected_store() {
  static SecretStore store;
  return store;
}

const SecretSchema* schema() {
  // Static because the address is handed out. The attribute name "entry" must match the one passed
  // in the calls below, and the null name ends the list.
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

// The message of `error` (freed here), or a fixed text when there is none.
std::string cause(GError* error) {
  // The message belongs to the error, so it is copied before the error is freed.
  std::string text = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

Result<std::optional<std::string>> service_read(const std::string& entry) {
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "entry", entry.c_str(), nullptr);
  if (error) {
    if (secret) secret_password_free(secret);
    return fail(cause(error));
  }
  // Null without an error means that nothing matched, which callers can tell apart from a failed
  // lookup.
  if (!secret) return std::nullopt;
  std::string text(secret);
  secret_password_free(secret);  // wipes the copy libsecret handed us
  return text;
}

Status service_store(const std::string& entry, const std::string& label, const std::string& secret) {
  GError* error = nullptr;
  gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                           &error, "entry", entry.c_str(), nullptr);
  if (error || !ok) return fail(cause(error));
  return {};
}

Status service_clear(const std::string& entry) {
  GError* error = nullptr;
  // The returned flag is false when nothing was removed, so only `error` decides about failure.
  secret_password_clear_sync(schema(), nullptr, &error, "entry", entry.c_str(), nullptr);
  if (error) return fail(cause(error));
  return {};
}

}  // namespace

Result<std::optional<std::string>> read_secret(const std::string& entry) {
  if (injected_store().read) return injected_store().read(entry);
  return service_read(entry);
}

Status store_secret(const std::string& entry, const std::string& label, const std::string& secret) {
  if (injected_store().store) return injected_store().store(entry, label, secret);
  return service_store(entry, label, secret);
}

Status clear_secret(const std::string& entry) {
  if (injected_store().clear) return injected_store().clear(entry);
  return service_clear(entry);
}

void set_secret_store(SecretStore store) { injected_store() = std::move(store); }

}  // namespace app::platform
