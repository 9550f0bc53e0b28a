/*
 * Listens on the X root window for the MANAGER message a tray host sends. A GDK filter recognizes
 * it and queues an idle callback, which runs the caller's function outside event handling. Both
 * share one Watch, whose pending id merges announcements that arrive before the callback has run.
 */
#include "platform/tray_hosts.hpp"

#include <string>

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

namespace app::platform {
namespace {

struct Watch {
  std::function<void()> appeared;
  Atom manager = 0;
  Atom selection = 0;
  guint pending = 0;
};

gboolean tell(gpointer data) noexcept {
  auto* watch = static_cast<Watch*>(data);
  // Cleared before the call, so an announcement handled while appeared runs queues a new callback.
  watch->pending = 0;
  watch->appeared();
  return G_SOURCE_REMOVE;
}

GdkFilterReturn on_root_event(GdkXEvent* native, GdkEvent*, gpointer data) noexcept {
  auto* watch = static_cast<Watch*>(data);
  const auto* event = static_cast<XEvent*>(native);
  // In a MANAGER message data.l[1] names the selection taken; hosts of other selections are passed
  // over.
  if (event->type == ClientMessage && event->xclient.message_type == watch->manager &&
      static_cast<Atom>(event->xclient.data.l[1]) == watch->selection && !watch->pending)
    watch->pending = g_idle_add(tell, watch);
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void watch_tray_hosts(std::function<void()> appeared) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  GdkWindow* root = gdk_get_default_root_window();
  // Hosts send their announcement to the root window's structure listeners.
  gdk_window_set_events(root, static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_STRUCTURE_MASK));
  auto* watch = new Watch{std::move(appeared)};  // for the life of the process
  watch->manager = gdk_x11_get_xatom_by_name_for_display(display, "MANAGER");
  // Each screen has its own tray selection: screen 0 gives _NET_SYSTEM_TRAY_S0.
  const std::string selection =
      "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(gdk_screen_get_default()));
  watch->selection = gdk_x11_get_xatom_by_name_for_display(display, selection.c_str());
  gdk_window_add_filter(root, on_root_event, watch);
}

}  // namespace app::platform
