#pragma once
// The desktop's credential store: secrets kept by the Secret Service
// (libsecret) under the application's identifier, one per entry name.
// Failures come back as the store's own cause text; nothing falls back to
// keeping a secret anywhere else, and no secret is ever logged. Tests
// replace the store with their own.
#include <functional>
#include <optional>
#include <string>

#include "util/result.hpp"

namespace app::platform {

// The secret of `entry`; nullopt when none is stored.
Result<std::optional<std::string>> read_secret(const std::string& entry);

// Stores `secret` under `entry`, replacing the one there; `label` is the
// name a keyring manager shows for it.
Status store_secret(const std::string& entry, const std::string& label, const std::string& secret);

// Removes the secret of `entry`; removing one that does not exist is no
// failure.
Status clear_secret(const std::string& entry);

struct SecretStore {
  std::function<Result<std::optional<std::string>>(const std::string& entry)> read;
  std::function<Status(const std::string& entry, const std::string& label, const std::string& secret)> store;
  std::function<Status(const std::string& entry)> clear;
};

// Replaces the store (a default-constructed one restores the Secret Service).
void set_secret_store(SecretStore store);

}  // namespace app::platform
