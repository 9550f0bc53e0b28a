#include "shell/main_window.hpp"

#include <webkit2/webkit2.h>

#include "platform/startup_log.hpp"
#include "platform/url_opener.hpp"
#include "shell/context_menu.hpp"
#include "shell/navigation.hpp"

namespace app::shell {
namespace {

// Only web addresses get here (the verdict OpenInBrowser says so); a
// browser that cannot be started leaves the page as it is.
void open_in_browser(const char* uri) { (void)platform::open_in_default_browser(uri); }

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) noexcept {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;  // responses: WebKit's default (show, or download what it cannot show)
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!uri) uri = "";
  const bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  Verdict verdict = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? judge_new_window(uri)
                                                                          : judge_navigation(uri, link);
  if (verdict == Verdict::Allow) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
    if (verdict == Verdict::OpenInBrowser) open_in_browser(uri);
  }
  return TRUE;
}

void on_popup_ready(WebKitWebView* view, gpointer) noexcept { gtk_widget_show_all(gtk_widget_get_toplevel(GTK_WIDGET(view))); }
void on_popup_close(WebKitWebView* view, gpointer) noexcept { gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(view))); }

// window.open('') gives a blank pop-up that the page fills and prints.
GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer) noexcept {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  Verdict verdict = judge_new_window(uri ? uri : "");
  if (verdict == Verdict::OpenInBrowser) open_in_browser(uri);
  if (verdict != Verdict::Allow) return nullptr;
  GtkWidget* popup = webkit_web_view_new_with_related_view(view);
  apply_view_rules(WEBKIT_WEB_VIEW(popup));
  g_signal_connect(popup, "ready-to-show", G_CALLBACK(on_popup_ready), nullptr);
  g_signal_connect(popup, "close", G_CALLBACK(on_popup_close), nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 900, 700);
  if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view)); GTK_IS_WINDOW(top))
    gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(top));
  gtk_container_add(GTK_CONTAINER(window), popup);
  return popup;
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) noexcept {
  static_cast<PageDialogs*>(data)->show(view, dialog);
  return TRUE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) noexcept {
  auto* window = static_cast<MainWindow*>(data);
  return window->on_window_event && window->on_window_event(WindowEvent::CloseRequested);
}

const char* termination_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was terminated";
  }
  return "ended";
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) noexcept {
  auto* window = static_cast<MainWindow*>(data);
  // A notice of the page that ended answers nothing any more.
  window->close_page_dialogs();
  if (window->on_page_process_ended) window->on_page_process_ended();
  window->reload_after_termination(termination_text(reason));
}

gboolean on_key_press(GtkWidget*, GdkEvent*, gpointer data) noexcept {
  static_cast<MainWindow*>(data)->count_key();
  return FALSE;  // the view handles it as ever
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) noexcept {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<MainWindow*>(data)->page_committed();
}

void on_view_close(WebKitWebView*, gpointer data) noexcept {
  auto* window = static_cast<MainWindow*>(data);
  if (window->on_view_closed) window->on_view_closed();
}

// Has WebKit draw into the window only the parts of the page that changed.
// By default each change, down to the caret blinking in the chapter, draws
// every layer of the page into the whole window again: with the binder,
// the editor and the side panel on layers of their own, that doubled what
// a blinking caret costs. A WebKit without this option draws as before.
void composite_only_damage(WebKitWebView* view) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), "UseDamagingInformationForCompositing") == 0)
      webkit_settings_set_feature_enabled(webkit_web_view_get_settings(view), feature, TRUE);
  }
  webkit_feature_list_unref(features);
}

GdkPixbuf* pixbuf_of(const RgbaImage& image) {
  GBytes* bytes = g_bytes_new(image.pixels.data(), image.pixels.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height, image.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace

void apply_view_rules(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  limit_context_menu(view);
}

MainWindow::MainWindow(GtkApplication* app, WebKitWebContext* context, WebKitUserContentManager* content,
                       const AppContext& ctx, bool automation)
    : page_uri_(std::string(kAppOrigin) + "/" + ctx.window.page) {
  window_ = gtk_application_window_new(app);
  g_object_ref_sink(window_);
  gtk_window_set_title(GTK_WINDOW(window_), ctx.window.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), ctx.window.width, ctx.window.height);
  GdkGeometry hints{};
  hints.min_width = ctx.window.min_width;
  hints.min_height = ctx.window.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  if (ctx.window_icon) {
    GdkPixbuf* icon = pixbuf_of(*ctx.window_icon);
    gtk_window_set_icon(GTK_WINDOW(window_), icon);
    g_object_unref(icon);
  }
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                       "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  apply_view_rules(view_);
  composite_only_damage(view_);
  // The same dialogs with and without a WebDriver; one may answer them too.
  page_dialogs_ = std::make_unique<PageDialogs>(automation);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(on_script_dialog), page_dialogs_.get());
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view_, "key-press-event", G_CALLBACK(on_key_press), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
}

MainWindow::~MainWindow() {
  if (delayed_reload_) g_source_remove(delayed_reload_);
  g_signal_handlers_disconnect_by_data(view_, page_dialogs_.get());
  page_dialogs_.reset();
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  gtk_widget_destroy(window_);
  g_object_unref(window_);
}

void MainWindow::close_page_dialogs() { page_dialogs_->close_all(); }

void MainWindow::load_page() { webkit_web_view_load_uri(view_, page_uri_.c_str()); }

// Without a page the window would stay frozen on its last picture. The page
// keeps its library in local storage and reads it back when it loads. A page
// that dies again soon after a reload is reloaded after a pause, so a page
// that cannot live does not spin the machine.
void MainWindow::reload_after_termination(const std::string& why) {
  constexpr std::int64_t kSoonUs = 30 * G_USEC_PER_SEC;
  constexpr guint kPauseSeconds = 5;
  const std::int64_t now = g_get_monotonic_time();
  const bool soon_again = last_reload_us_ != 0 && now - last_reload_us_ < kSoonUs;
  if (delayed_reload_) return;  // a reload is already on its way
  if (!soon_again) {
    log_startup("web process " + why + "; reloading the page");
    last_reload_us_ = now;
    load_page();
    return;
  }
  log_startup("web process " + why + " again; reloading the page in " + std::to_string(kPauseSeconds) + " s");
  delayed_reload_ = g_timeout_add_seconds(
      kPauseSeconds,
      [](gpointer data) noexcept -> gboolean {
        auto* window = static_cast<MainWindow*>(data);
        window->delayed_reload_ = 0;
        window->last_reload_us_ = g_get_monotonic_time();
        window->load_page();
        return G_SOURCE_REMOVE;
      },
      this);
}

void MainWindow::present_first_time() {
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
}

Status MainWindow::show() {
  gtk_widget_show(window_);
  return {};
}

Status MainWindow::unminimize() {
  gtk_window_deiconify(GTK_WINDOW(window_));
  return {};
}

Status MainWindow::set_focus() {
  gtk_window_present(GTK_WINDOW(window_));
  return {};
}

Status MainWindow::hide() {
  gtk_widget_hide(window_);
  return {};
}

}  // namespace app::shell
