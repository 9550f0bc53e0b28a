#include "shell/caret_blink.hpp"

#include <gtk/gtk.h>

namespace app::shell {

void keep_steady_caret_idle() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  gboolean blinks = TRUE;
  g_object_get(settings, "gtk-cursor-blink", &blinks, nullptr);
  if (blinks) return;
  // The longest period GTK takes: about 25 days, so the caret shows and
  // stays; GTK's own text fields stop blinking after their timeout anyway.
  g_object_set(settings, "gtk-cursor-blink", TRUE, "gtk-cursor-blink-time", G_MAXINT, nullptr);
}

}  // namespace app::shell
