// The provider-key commands over an injected credential store: what they
// ask of the store and the texts of its failures. The real Secret Service
// is exercised by credential_store_test.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/bodies.hpp"
#include "platform/credential_store.hpp"

namespace {

// A store in memory that records each request, or fails every one of them
// with its `failure` text.
struct FakeStore {
  std::map<std::string, std::string> secrets;
  std::vector<std::string> requests;
  std::optional<std::string> failure;

  // The callbacks capture this, so the object must stay at one address while they are installed; a
  // copy would leave them pointing at the original.
  FakeStore() {
    app::platform::set_secret_store({
        [this](const std::string& entry) -> app::Result<std::optional<std::string>> {
          // Logged ahead of the failure check, so a request that fails still appears in the list.
          requests.push_back("read " + entry);
          if (failure) return app::fail(*failure);
          auto it = secrets.find(entry);
          // A missing entry is a success without a value, distinct from a failure.
          if (it == secrets.end()) return std::nullopt;
          return it->second;
        },
        [this](const std::string& entry, const std::string& label, const std::string& secret) -> app::Status {
          requests.push_back("store " + entry + " (" + label + ")");
          if (failure) return app::fail(*failure);
          secrets[entry] = secret;
          return {};
        },
        [this](const std::string& entry) -> app::Status {
          requests.push_back("clear " + entry);
          if (failure) return app::fail(*failure);
          // Erasing an absent entry does nothing, so clearing twice also succeeds.
          secrets.erase(entry);
          return {};
        },
    });
  }
  // Replaces the callbacks before the members they reach through this are destroyed.
  ~FakeStore() { app::platform::set_secret_store({}); }
};

TEST(ProviderKey, StoresUnderOneEntryAndAnEmptyKeyClearsIt) {
  FakeStore store;
  // The "<error>" fallback keeps a failed read from passing as an empty key.
  EXPECT_EQ(app::commands::read_provider_key().value_or("<error>"), "");  // nothing stored yet
  ASSERT_TRUE(app::commands::store_provider_key("sk-1"));
  EXPECT_EQ(store.secrets, (std::map<std::string, std::string>{{"ai-provider-key", "sk-1"}}));
  EXPECT_EQ(app::commands::read_provider_key().value_or("<error>"), "sk-1");
  ASSERT_TRUE(app::commands::store_provider_key(""));
  EXPECT_TRUE(store.secrets.empty());
  // The exact list shows that the empty key led to a single clear, with no second store request.
  EXPECT_EQ(store.requests, (std::vector<std::string>{"read ai-provider-key",
                                                      "store ai-provider-key (Quillora AI provider key)",
                                                      "read ai-provider-key", "clear ai-provider-key"}));
}

TEST(ProviderKey, AStoreFailureIsATextNamingTheStepAndNeverAnEmptyKey) {
  FakeStore store;
  // The callbacks look at this field on each call, so setting it after construction is enough.
  store.failure = "Cannot autolaunch D-Bus without X11 $DISPLAY";
  EXPECT_EQ(app::commands::read_provider_key().error(), "读取 AI 密钥失败: Cannot autolaunch D-Bus without X11 $DISPLAY");
  // Comparing the whole text also proves that the key is not part of the message.
  EXPECT_EQ(app::commands::store_provider_key("sk-must-not-leak").error(),
            "保存 AI 密钥失败: Cannot autolaunch D-Bus without X11 $DISPLAY");
  // An empty key takes the clear path, so the prefix changes from 保存 (save) to 删除 (delete).
  EXPECT_EQ(app::commands::store_provider_key("").error(),
            "删除 AI 密钥失败: Cannot autolaunch D-Bus without X11 $DISPLAY");
}

}  // namespace
