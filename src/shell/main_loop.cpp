/*
 * Wraps a callable in a GLib idle source that runs it one time.
 */
#include "shell/main_loop.hpp"

#include <glib.h>

namespace app::shell {

void post_to_main(std::function<void()> action) {
  using Action = std::function<void()>;
  // The source owns the heap copy; its destroy callback frees it, even if the source is removed
  // without running.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) noexcept -> gboolean {
        (*static_cast<Action*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Action(std::move(action)), [](gpointer data) noexcept { delete static_cast<Action*>(data); });
}

}  // namespace app::shell
