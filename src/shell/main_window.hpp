#pragma once
// The main window: a GTK window holding the web view that shows the page.
// The GTK and WebKit callbacks of the shell are noexcept: an exception that
// would cross into C ends in the crash path instead (terminate handler).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "shell/app_context.hpp"
#include "shell/app_handle.hpp"
#include "shell/page_dialogs.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkApplication GtkApplication;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace app::shell {

class MainWindow final : public WindowHandle {
 public:
  // Creates the window (not yet shown) with a view of `context`.
  MainWindow(GtkApplication* app, WebKitWebContext* context, WebKitUserContentManager* content,
             const AppContext& ctx, bool automation);
  ~MainWindow() override;

  void load_page();
  void present_first_time();
  // Dismisses the page's open alert, confirm and prompt dialogs.
  void close_page_dialogs();

  Status show() override;
  Status unminimize() override;
  Status set_focus() override;
  Status hide() override;

  WebKitWebView* view() const { return view_; }
  // Key presses the view has been given since its page was last loaded.
  unsigned keys_given() const { return keys_given_; }
  void count_key() { ++keys_given_; }
  void page_committed() { keys_given_ = 0; }
  GtkWidget* widget() const { return window_; }

  // Called when the page's web process has ended, before the page is loaded again.
  std::function<void()> on_page_process_ended;
  // Called when the page or a WebDriver closes the view itself.
  std::function<void()> on_view_closed;

  // Told of the window's events; returns true when a close must be
  // prevented.
  std::function<bool(WindowEvent event)> on_window_event;

  // The page's web process ended (`why` says how): logs it and loads the
  // page again, after a pause when it ended soon after the last reload.
  void reload_after_termination(const std::string& why);

 private:
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::string page_uri_;
  std::unique_ptr<PageDialogs> page_dialogs_;
  unsigned keys_given_ = 0;
  std::int64_t last_reload_us_ = 0;  // monotonic time of the last reload, 0 before the first
  unsigned delayed_reload_ = 0;      // the pending delayed reload's source, 0 when none
};

// Navigation rules, pop-ups for printing, web links handed to the browser
// and the right-click menu, for the main view and every pop-up it opens.
void apply_view_rules(WebKitWebView* view);

}  // namespace app::shell
