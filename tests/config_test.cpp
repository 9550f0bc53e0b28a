/*
 * Pins the values that `build_app_context` assembles, so that a change to the app's identity,
 * window, content policy, updater settings or plugin access shows up as a failing test. The tests
 * read one shared context through `ctx()`. The last two belong together: one checks what the
 * access table contains, the other how `check_plugin_access` decides with it.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include <map>
#include <set>

#include "app/config.hpp"

namespace {

// Built once on first use and handed out as const, so no test can change what another one sees.
const app::AppContext& ctx() {
  static const app::AppContext c = app::build_app_context();
  return c;
}

TEST(AppConfig, IdentityWindowAndPolicy) {
  const auto& c = ctx();
  EXPECT_EQ(c.product_name, "Quillora");
  EXPECT_EQ(c.package_name, "velmora-scrivet-aidwel");
  EXPECT_EQ(c.version, "2.1.8");
  EXPECT_EQ(c.identifier, "com.korvane.scrivetaidwel");
  EXPECT_EQ(c.window.label, "main");
  EXPECT_EQ(c.window.page, "index.html");
  EXPECT_EQ(c.window.title, "Quillora");
  // Comparing the four sizes as one vector prints all of them when any differs. The order is
  // width, height, minimum width, minimum height.
  EXPECT_EQ(std::vector({c.window.width, c.window.height, c.window.min_width, c.window.min_height}),
            std::vector({1280, 820, 1060, 720}));
  EXPECT_EQ(c.content_security_policy,
            "default-src 'self' asset: https: http://localhost:* http://127.0.0.1:*; script-src 'self'; "
            "style-src 'self' 'unsafe-inline'; "
            "img-src 'self' asset: data: blob: https: http://localhost:* http://127.0.0.1:*; "
            "font-src 'self' data:; "
            "connect-src 'self' ipc: http://ipc.localhost https: http://localhost:* http://127.0.0.1:*");
  // Stops the test here when there is no icon, because the lines below dereference it.
  ASSERT_TRUE(c.window_icon);
  EXPECT_EQ(c.window_icon->width, 32);
  EXPECT_EQ(c.window_icon->height, 32);
  // 32 × 32 pixels with four values each make 4096.
  EXPECT_EQ(c.window_icon->pixels.size(), 4096u);
}

TEST(AppConfig, UpdaterSettings) {
  const auto& u = ctx().updater;
  ASSERT_EQ(u.endpoints.size(), 1u);
  const std::string& e = u.endpoints[0];
  EXPECT_TRUE(e.starts_with("https://")) << e;
  EXPECT_NE(e.find("/api/check_update.php?format="), std::string::npos) << e;
  // The query keys in their order, the last three with the updater's placeholders.
  auto at = [&](const char* s) { return e.find(s); };
  // Together the three comparisons fix the order of all four keys. The doubled braces are part of
  // the text searched for, so the placeholders must still be unfilled in the configured address.
  EXPECT_LT(at("format="), at("&currentVersion={{current_version}}"));
  EXPECT_LT(at("&currentVersion={{current_version}}"), at("&platform={{target}}"));
  EXPECT_LT(at("&platform={{target}}"), at("&arch={{arch}}"));
  EXPECT_EQ(u.windows_install_mode, "passive");

  // A base64 minisign public key file: comment line, then "Ed" + key id + key.
  ASSERT_EQ(u.pubkey.size(), 152u);
  // Both decodes below write their length here, so the first length has to be used before the
  // second decode replaces it.
  gsize size = 0;
  guchar* raw = g_base64_decode(u.pubkey.c_str(), &size);
  // The decoded bytes are copied with their explicit length rather than read as a C string.
  std::string file(reinterpret_cast<char*>(raw), size);
  g_free(raw);
  ASSERT_TRUE(file.starts_with("untrusted comment: minisign public key ")) << file;
  // The key line is base64 again inside the decoded file, so it needs a second decode.
  auto second_line = file.substr(file.find('\n') + 1);
  guchar* key = g_base64_decode(second_line.c_str(), &size);
  // 2 bytes of "Ed", 8 of key id and 32 of key make 42.
  EXPECT_EQ(size, 42u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 2), "Ed");
  g_free(key);
}

TEST(AppConfig, AccessTableEntriesPerPlugin) {
  const auto& table = ctx().access;
  EXPECT_EQ(table.window_label, "main");
  EXPECT_EQ(table.commands.size(), 98u);
  std::map<std::string, int> per_plugin;
  for (const auto& name : table.commands) {
    ASSERT_TRUE(name.starts_with("plugin:")) << name;
    // "plugin:" is 7 characters long. In `plugin:updater|check` the bar is at index 14, so 14 - 7
    // = 7 characters are taken, giving "updater".
    per_plugin[name.substr(7, name.find('|') - 7)]++;
  }
  // The counts add up to the 98 commands checked above. Comparing whole maps also fails on a
  // plugin that is not listed here, so a new entry in the table means updating both numbers.
  EXPECT_EQ(per_plugin, (std::map<std::string, int>{{"app", 8}, {"event", 4}, {"image", 5}, {"menu", 22}, {"path", 8},
                                                    {"resources", 1}, {"tray", 12}, {"webview", 4}, {"window", 28},
                                                    {"updater", 4}, {"process", 2}}));
  // The counts alone would not notice one command being swapped for another, so the updater and
  // process commands are also checked by name.
  for (const char* needed : {"plugin:updater|check", "plugin:updater|download", "plugin:updater|install",
                             "plugin:updater|download_and_install", "plugin:process|exit", "plugin:process|restart"})
    EXPECT_TRUE(table.commands.contains(needed)) << needed;
  // The page can read window state and toggle maximize, but never change the window otherwise.
  const std::set<std::string> changes = {"close", "destroy", "hide", "show", "minimize", "maximize", "unmaximize",
                                         "center", "start_dragging"};
  for (const auto& name : table.commands) {
    if (!name.starts_with("plugin:window|")) continue;
    // "plugin:window|" has 14 characters, which leaves the bare command, such as `inner_size`. The
    // set is matched on whole names, so `maximize` is reported but `toggle_maximize` is not.
    auto command = name.substr(14);
    if (command.starts_with("set_") || changes.contains(command)) ADD_FAILURE() << name;
  }
}

TEST(AppConfig, PluginAccessChecks) {
  const auto& table = ctx().access;
  struct Case {
    const char* command;
    const char* window;
    bool own_page;
    bool allowed;
  };
  // The window label, the page's origin and the command name must all fit. Among the refused rows,
  // "other" changes only the window of an allowed call and the false flag only its origin; `Check`
  // shows that case counts.
  const Case cases[] = {
      {"plugin:updater|check", "main", true, true},
      {"plugin:process|restart", "main", true, true},
      {"plugin:window|inner_size", "main", true, true},
      {"plugin:window|set_title", "main", true, false},
      {"plugin:updater|check", "other", true, false},
      {"plugin:updater|check", "main", false, false},
      {"plugin:fs|read_file", "main", true, false},
      {"plugin:updater|Check", "main", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto result = app::check_plugin_access(table, c.window, c.own_page, c.command);
    EXPECT_EQ(result.has_value(), c.allowed);
    if (!c.allowed) {
      // The text is the same whichever condition failed, so the caller learns that the command was
      // refused but not why.
      EXPECT_EQ(result.error(), std::string("Command ") + c.command + " not allowed by ACL");
    }
  }
}

}  // namespace
