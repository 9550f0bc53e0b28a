/*
 * Builds the fixed configuration the shell runs on: names and version, window, content policy,
 * update source, permitted page commands, icon and embedded files. build_app_context fills one
 * AppContext from the constants above it, and access_table flattens the per-plug-in lists into
 * single strings on the way. The code here consults no argument, environment variable or settings
 * file, so a change of behaviour means editing a constant and rebuilding. A further plug-in
 * command becomes callable by being added to kAllowed.
 */
#include "app/config.hpp"

#include "app/builtin_icon.hpp"
#include "app/image.hpp"

namespace app {

// The pieces join into one string, so each directive but the last must keep its closing "; " or it
// runs into the next. A specific directive replaces default-src rather than adding to it: a script
// from an https host is refused although default-src lists https:, because script-src names only
// 'self'. Kinds without a directive here, such as media, fall back to default-src.
const char* const kContentSecurityPolicy =
    "default-src 'self' asset: https: http://localhost:* http://127.0.0.1:*; "
    "script-src 'self'; "
    "style-src 'self' 'unsafe-inline'; "
    "img-src 'self' asset: data: blob: https: http://localhost:* http://127.0.0.1:*; "
    "font-src 'self' data:; "
    "connect-src 'self' ipc: http://ipc.localhost https: http://localhost:* http://127.0.0.1:*";

namespace {

// The update service; the front end's own update check uses the same origin.
constexpr const char* kUpdateOrigin = "https://updates.quillora.app";

// Base64 of the minisign public key file that update packages are signed with.
constexpr const char* kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMDM1ODRFOUQzM0ZFRUQzMApSV1F3N2Y0em5VNVlBN1krREgvVXVCeVg2R0ZsMG"
    "Y5UjRqQ2JLUWVvKzJ6SVNKNzZ3L3gxeUxWWgo=";

// An initializer_list only points at its array. Entries written directly in the namespace-scope
// table keep their arrays for the whole run; one filled from a temporary list inside a function
// would be left dangling.
struct PluginCommands {
  const char* plugin;
  std::initializer_list<const char*> commands;
};

// What the page may call of the shell's plug-ins. Apart from the maximize
// toggle the window and web-view entries only read state.
const PluginCommands kAllowed[] = {
    {"app", {"name", "version", "identifier", "bundle_type", "shell_version", "supports_multiple_windows",
             "register_listener", "remove_listener"}},
    {"event", {"listen", "unlisten", "emit", "emit_to"}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
    {"menu", {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup", "create_default",
              "set_as_app_menu", "set_as_window_menu", "set_as_help_menu", "set_as_windows_menu", "text", "set_text",
              "is_enabled", "set_enabled", "set_accelerator", "is_checked", "set_checked", "set_icon"}},
    {"path", {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"}},
    {"resources", {"close"}},
    {"tray", {"new", "get_by_id", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu", "set_tooltip",
              "set_title", "set_visible", "set_temp_dir_path", "set_show_menu_on_left_click", "set_menu_on_left_click"}},
    {"webview", {"get_all_webviews", "webview_position", "webview_size", "toggle_devtools"}},
    {"window", {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
                "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
                "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "is_always_on_top",
                "title", "theme", "current_monitor", "primary_monitor", "monitor_from_point", "available_monitors",
                "cursor_position", "activity_name", "scene_identifier", "toggle_maximize"}},
    {"updater", {"check", "download", "install", "download_and_install"}},
    {"process", {"exit", "restart"}},
};

// Joins each plug-in and command as "plugin:", the plug-in, "|" and the command, so "app" with
// "version" becomes "plugin:app|version". The "main" here is the same text as the first value of
// ctx.window; keep the two alike.
AccessTable access_table() {
  AccessTable table{"main", {}};
  for (const auto& group : kAllowed)
    for (const char* command : group.commands)
      table.commands.insert(std::string("plugin:") + group.plugin + "|" + command);
  return table;
}

}  // namespace

AppContext build_app_context() {
  AppContext ctx;
  ctx.product_name = "Quillora";
  ctx.package_name = "velmora-scrivet-aidwel";
  ctx.version = QUILLORA_VERSION;
  ctx.identifier = "com.korvane.scrivetaidwel";
  ctx.window = {"main", "index.html", "Quillora", 1280, 820, 1060, 720};
  ctx.content_security_policy = kContentSecurityPolicy;
  // The names in double braces are left in the address as plain text; nothing in this function
  // fills them in.
  ctx.updater.endpoints = {std::string(kUpdateOrigin) +
                           "/api/check_update.php?format=updater&currentVersion={{current_version}}"
                           "&platform={{target}}&arch={{arch}}"};
  ctx.updater.pubkey = kUpdatePublicKey;
  ctx.updater.windows_install_mode = "passive";
  ctx.access = access_table();
  // The window icon is the program's own image; the fixed bytes always decode.
  if (auto icon = decode_png(builtin_icon_png())) ctx.window_icon = std::move(*icon);
  ctx.files = shell::embedded_files();
  return ctx;
}

}  // namespace app
