// Runs inside tests/with-keyring: a private session bus with an unlocked
// gnome-keyring.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/dispatcher.hpp"
#include "commands/bodies.hpp"

using app::Json;

namespace {

// Runs the key probe with the given environment prefix and returns its output.
std::string run_probe(const std::string& env, const std::string& args) {
  std::string command = env + " " KEY_PROBE " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "<popen failed>";
  std::string out;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

}  // namespace

TEST(CredentialStore, StoresReadsReplacesAndRemovesTheProviderKey) {
  ASSERT_TRUE(app::commands::store_provider_key("").has_value());  // removing nothing is no failure
  EXPECT_EQ(app::commands::read_provider_key().value_or("<error>"), "");

  const std::string key = "sk-test-密钥-\xC3\xA4-0123456789";
  ASSERT_TRUE(app::commands::store_provider_key(key).has_value());
  EXPECT_EQ(app::commands::read_provider_key().value_or("<error>"), key);

  ASSERT_TRUE(app::commands::store_provider_key("sk-second").has_value());
  EXPECT_EQ(app::commands::read_provider_key().value_or("<error>"), "sk-second");

  // Another process of the program sees the same entry.
  EXPECT_EQ(run_probe("", "read"), "ok:sk-second");

  ASSERT_TRUE(app::commands::store_provider_key("").has_value());
  EXPECT_EQ(app::commands::read_provider_key().value_or("<error>"), "");
  EXPECT_EQ(run_probe("", "read"), "ok:");
}

TEST(CredentialStore, TravelsThroughTheDispatcherAsTextAndNull) {
  std::optional<Json> resolved;
  std::optional<std::string> rejected;
  app::Reply reply{[&](const Json& v) { resolved = v; }, [&](const std::string& e) { rejected = e; }};

  ASSERT_TRUE(app::dispatch_command("store_provider_key", Json{{"key", "sk-bridge"}}, reply));
  ASSERT_FALSE(rejected) << *rejected;
  EXPECT_EQ(resolved, Json(nullptr));

  resolved.reset();
  ASSERT_TRUE(app::dispatch_command("read_provider_key", Json::object(), reply));
  EXPECT_EQ(resolved, Json("sk-bridge"));

  ASSERT_TRUE(app::dispatch_command("store_provider_key", Json{{"key", ""}}, reply));
  EXPECT_EQ(app::commands::read_provider_key().value_or("<error>"), "");
}

TEST(CredentialStore, WithoutASessionBusBothOperationsFailWithATextAndNoKey) {
  // A bus address that leads nowhere: libsecret cannot reach any Secret
  // Service. The read must not pretend that no key is stored, and the store
  // must not fall back to anything else.
  const std::string no_bus = "env DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quillora-bus";
  std::string read = run_probe(no_bus, "read");
  EXPECT_TRUE(read.starts_with("error:读取 AI 密钥失败: ")) << read;

  std::string stored = run_probe(no_bus, "store sk-must-not-leak");
  EXPECT_TRUE(stored.starts_with("error:保存 AI 密钥失败: ")) << stored;
  EXPECT_EQ(stored.find("sk-must-not-leak"), std::string::npos) << stored;

  std::string removed = run_probe(no_bus, "store ''");
  EXPECT_TRUE(removed.starts_with("error:删除 AI 密钥失败: ")) << removed;
}
