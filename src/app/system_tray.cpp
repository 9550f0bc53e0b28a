// The tray on Linux: a StatusNotifier item through libayatana-appindicator.
// StatusNotifier hosts own the icon's clicks: they open the menu themselves
// and deliver no left-click or double-click to the program, and the item has
// no tooltip (the title is the closest thing). The icon handlers are
// therefore only reachable on platforms that report clicks.
#include <libayatana-appindicator/app-indicator.h>

#include <glib/gstdio.h>

#include "app/tray.hpp"
#include "platform/tray_hosts.hpp"

namespace app {
namespace {

struct MenuAction {
  AppHandle* app;
  std::string id;
};

void on_item_activate(GtkMenuItem*, gpointer data) noexcept {
  auto* action = static_cast<MenuAction*>(data);
  on_tray_menu_event(*action->app, action->id);
}

// Status notifier hosts take icons by name from a folder, so the pixels are
// written there as a PNG first.
Result<std::string> write_icon(const RgbaImage& image, const std::string& folder, const std::string& name) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return fail("cannot create the tray icon folder " + folder);
  GBytes* bytes = g_bytes_new(image.pixels.data(), image.pixels.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height, image.width * 4);
  g_bytes_unref(bytes);
  std::string path = folder + "/" + name + ".png";
  GError* error = nullptr;
  bool ok = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!ok) {
    std::string text = std::string("cannot write the tray icon image: ") + (error ? error->message : path);
    if (error) g_error_free(error);
    return fail(text);
  }
  return path;
}

// Whether a status icon still has a window to be docked (GTK's X tray
// icon is a toplevel of its own).
bool tray_icon_window_alive() {
  bool alive = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* at = windows; at; at = at->next) {
    auto* widget = GTK_WIDGET(at->data);
    if (g_strcmp0(G_OBJECT_TYPE_NAME(widget), "GtkTrayIcon") != 0 || !gtk_widget_get_realized(widget)) continue;
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window && !gdk_window_is_destroyed(window)) alive = true;
  }
  g_list_free(windows);
  return alive;
}

class AppIndicatorTray final : public TrayBuilder {
 public:
  explicit AppIndicatorTray(std::string icon_folder) : icon_folder_(std::move(icon_folder)) {}

  Status build(const TrayIcon& icon, AppHandle& app) override {
    if (icon.image.width <= 0 || icon.image.height <= 0 ||
        icon.image.pixels.size() != static_cast<size_t>(icon.image.width) * icon.image.height * 4)
      return fail("the tray icon image has no valid pixels");
    auto written = write_icon(icon.image, icon_folder_, icon.id);
    if (!written) return fail(written.error());

    GtkWidget* menu = gtk_menu_new();
    for (const auto& entry : icon.menu) {
      GtkWidget* item;
      if (entry.id.empty()) {
        item = gtk_separator_menu_item_new();
      } else {
        item = gtk_menu_item_new_with_label(entry.text.c_str());
        gtk_widget_set_sensitive(item, entry.enabled);
        g_signal_connect_data(item, "activate", G_CALLBACK(on_item_activate), new MenuAction{&app, entry.id},
                              [](gpointer data, GClosure*) { delete static_cast<MenuAction*>(data); },
                              GConnectFlags(0));
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);

    AppIndicator* indicator = make_indicator(icon, GTK_MENU(menu));
    if (!indicator) {
      gtk_widget_destroy(menu);
      return fail("the tray icon could not be created");
    }
    // Kept for the life of the process, as the shell keeps its tray icons.
    indicators_.push_back(indicator);
    if (indicators_.size() == 1) {
      // The one icon that may have to come back after its tray host died.
      icon_ = icon;
      menu_ = GTK_MENU(g_object_ref(menu));
      watch_for_tray_hosts();
    }
    return {};
  }

 private:
  AppIndicator* make_indicator(const TrayIcon& icon, GtkMenu* menu) {
    AppIndicator* indicator =
        app_indicator_new_with_path(icon.id.c_str(), icon.id.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                    icon_folder_.c_str());
    if (!indicator) return nullptr;
    app_indicator_set_title(indicator, icon.tooltip.c_str());
    app_indicator_set_menu(indicator, menu);
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    g_signal_connect(indicator, "connection-changed", G_CALLBACK(on_connection_changed), this);
    return indicator;
  }

  static void on_connection_changed(AppIndicator*, gboolean connected, gpointer data) noexcept {
    static_cast<AppIndicatorTray*>(data)->notifier_host_ = connected;
  }

  // Without a StatusNotifier host the icon docks into an X system tray
  // (GTK's status icon). A tray host that dies while it embeds the icon
  // destroys the icon's window with its own, and GTK gives that icon up;
  // so when a tray host appears and no icon window is left, the icon is
  // made anew.
  void watch_for_tray_hosts() {
    platform::watch_tray_hosts([this] {
      if (notifier_host_ || tray_icon_window_alive()) return;
      // The old icon is kept as it is: releasing it makes GTK touch the
      // window that is gone.
      if (AppIndicator* fresh = make_indicator(icon_, menu_)) indicators_.push_back(fresh);
    });
  }

  std::string icon_folder_;
  std::vector<AppIndicator*> indicators_;
  TrayIcon icon_;
  GtkMenu* menu_ = nullptr;
  bool notifier_host_ = false;
};

}  // namespace

std::unique_ptr<TrayBuilder> make_system_tray(std::string icon_folder) {
  return std::make_unique<AppIndicatorTray>(std::move(icon_folder));
}

}  // namespace app
