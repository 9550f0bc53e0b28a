#include "platform/x_errors.hpp"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include "util/log.hpp"

namespace app::platform {
namespace {

constexpr guint kLookEverySeconds = 10;

// The outermost trap takes every error no narrower trap claims. Now and
// then it is replaced by a new one, so what it took can be logged; between
// two main loop callbacks no narrower trap is open.
gboolean look_at_errors(gpointer data) noexcept {
  auto* display = static_cast<GdkDisplay*>(data);
  if (const int code = gdk_x11_display_error_trap_pop(display))
    logger("app_lib::shell")->warn("ignored an X error (code {}), such as a vanished tray host causes", code);
  gdk_x11_display_error_trap_push(display);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void keep_running_on_x_errors() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  gdk_x11_display_error_trap_push(display);
  g_timeout_add_seconds(kLookEverySeconds, look_at_errors, display);
}

}  // namespace app::platform
