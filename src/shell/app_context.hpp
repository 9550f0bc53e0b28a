#pragma once
// The configuration the shell runs with: the application's identity, its
// window, the content security policy, the updater settings, the access
// table of the plug-in commands, the window icon and the page's files. The
// application fills it once (app/config) and the shell only reads it.
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "shell/embedded_files.hpp"
#include "util/result.hpp"

namespace app {

struct WindowConfig {
  std::string label;
  std::string page;  // embedded file loaded into the window
  std::string title;
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::string windows_install_mode;
};

// RGBA pixels, 8 bits per channel, rows without padding.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

// Which plug-in commands ("plugin:<plug-in>|<command>") the page may call.
struct AccessTable {
  std::string window_label;  // the only window the entries apply to
  std::set<std::string> commands;
};

struct AppContext {
  std::string product_name;
  std::string package_name;
  std::string version;
  std::string identifier;
  WindowConfig window;
  std::string content_security_policy;
  UpdaterConfig updater;
  AccessTable access;
  std::optional<RgbaImage> window_icon;
  std::span<const shell::EmbeddedFile> files;
};

// Whether the page may call a plug-in command: only entries of the table,
// only from the table's window and only from the application's own page.
Status check_plugin_access(const AccessTable& table, const std::string& window_label, bool own_page,
                           const std::string& command);

}  // namespace app
