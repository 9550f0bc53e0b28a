#include "shell/desktop_app.hpp"

#include <csignal>
#include <cstdio>
#include <memory>

#include <glib-unix.h>
#include <webkit2/webkit2.h>

#include "platform/folder_picker.hpp"
#include "platform/x_errors.hpp"
#include "shell/app_scheme.hpp"
#include "shell/bridge.hpp"
#include "shell/caret_blink.hpp"
#include "shell/downloads.hpp"
#include "shell/main_loop.hpp"
#include "shell/main_window.hpp"
#include "shell/navigation.hpp"
#include "shell/updater_plugin.hpp"
#include "util/log.hpp"

namespace app::shell {
namespace {

void add_test_page_script(WebKitUserContentManager* content, const std::string& source) {
  const std::string origin_pattern = std::string(kAppOrigin) + "/*";
  const char* allow[] = {origin_pattern.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

class DesktopApp final : public AppHandle {
 public:
  DesktopApp(const AppContext& ctx, const AppHooks& hooks, const ShellOptions& options)
      : ctx_(ctx), hooks_(hooks), options_(options) {
    gtk_app_ = gtk_application_new(ctx.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
    g_signal_connect(gtk_app_, "command-line", G_CALLBACK(on_command_line), this);
  }

  ~DesktopApp() override {
    alive_.reset();  // callbacks still pending from here on do nothing
    if (terminate_source_) g_source_remove(terminate_source_);
    main_window_.reset();
    if (content_) g_object_unref(content_);
    if (web_context_) g_object_unref(web_context_);
    // Releases the identifier's bus name, so a restarted program becomes
    // the primary instance again.
    g_object_unref(gtk_app_);
  }

  ShellOutcome run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(gtk_app_), nullptr, &error)) {
      ShellOutcome failed{1, false, std::string(error ? error->message : "registration failed")};
      if (error) g_error_free(error);
      return failed;
    }
    int status = g_application_run(G_APPLICATION(gtk_app_), static_cast<int>(args.size()), argv.data());
    if (started_) g_application_release(G_APPLICATION(gtk_app_));
    return {started_ ? exit_code_ : status, restart_, std::nullopt};
  }

  WindowHandle* window(std::string_view label) override {
    return label == ctx_.window.label && main_window_ ? main_window_.get() : nullptr;
  }

  void exit(int code) override {
    exit_code_ = code;
    g_application_quit(G_APPLICATION(gtk_app_));
  }

  void flush_page(std::function<void()> done) override {
    if (!main_window_) return done();
    // A page waiting in an alert, or for a folder to be picked, could not
    // write anything, and a picker's own main loop would keep the program
    // from ending: they are closed first, as if the writer had cancelled.
    main_window_->close_page_dialogs();
    platform::close_folder_picker();
    // Keys the display server has already sent, and every other event
    // waiting on the main loop, reach the view before the page is asked:
    // the round trip brings them in, the low priority lets them be handled.
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
    g_idle_add_full(G_PRIORITY_LOW, on_later, new Pending{[this, done = std::move(done)] { ask_page_to_flush(done); }, alive_},
                    [](gpointer data) { delete static_cast<Pending*>(data); });
  }

  std::chrono::milliseconds page_quiet_for() override { return hooks_.commands_quiet_for(); }

  void run_later(std::chrono::milliseconds delay, std::function<void()> action) override {
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), on_later, new Pending{std::move(action), alive_},
                       [](gpointer data) { delete static_cast<Pending*>(data); });
  }

 private:
  void ask_page_to_flush(std::function<void()> done) {
    if (!main_window_) return done();
    // A page without the function (still loading, or another page) has
    // nothing to write. The page first takes the keys the view was given:
    // some may still wait in the view for the page to take the one before.
    static constexpr const char* kFlush =
        "if (typeof window.__quilloraFlushBeforeQuit === 'function') await window.__quilloraFlushBeforeQuit(keys);";
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&args, "{sv}", "keys", g_variant_new_uint32(main_window_->keys_given()));
    webkit_web_view_call_async_javascript_function(main_window_->view(), kFlush, -1, g_variant_builder_end(&args),
                                                   nullptr, nullptr, nullptr, on_page_flushed,
                                                   new Pending{std::move(done), alive_});
  }

  // A callback that may outlive the application; it runs only while the
  // application is alive.
  struct Pending {
    std::function<void()> action;
    std::weak_ptr<void> alive;
    void run() const {
      if (!alive.expired()) action();
    }
  };

  static gboolean on_later(gpointer data) noexcept {
    static_cast<Pending*>(data)->run();
    return G_SOURCE_REMOVE;
  }

  static void on_page_flushed(GObject* view, GAsyncResult* result, gpointer data) noexcept {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error))
      g_object_unref(value);
    if (error) {
      logger("app_lib::shell")->warn("writing pending edits before quitting failed: {}", error->message);
      g_error_free(error);
    }
    pending->run();
  }

  // A request to terminate (log-out, shutdown, `kill`) goes to the
  // application, which decides how to end.
  static gboolean on_terminate(gpointer data) noexcept {
    auto* self = static_cast<DesktopApp*>(data);
    self->hooks_.terminate_requested(*self);
    return G_SOURCE_CONTINUE;
  }

  static int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) noexcept {
    auto* self = static_cast<DesktopApp*>(data);
    if (g_application_command_line_get_is_remote(command_line)) {
      int argc = 0;
      gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
      std::vector<std::string> args(argv, argv + argc);
      g_strfreev(argv);
      const gchar* cwd = g_application_command_line_get_cwd(command_line);
      self->hooks_.second_instance(*self, args, cwd ? cwd : "");
      return 0;
    }
    if (!self->started_) self->start();
    return 0;
  }

  // The first event of the primary instance: the window, then setup.
  void start() {
    started_ = true;
    g_application_hold(G_APPLICATION(gtk_app_));
    platform::keep_running_on_x_errors();
    keep_steady_caret_idle();

    const std::string data_dir = std::string(g_get_user_data_dir()) + "/" + ctx_.identifier;
    const std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + ctx_.identifier;
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    web_context_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_sandbox_enabled(web_context_, TRUE);
    register_app_scheme(web_context_, ctx_);
    save_downloads_to_user_folder(web_context_);
    if (options_.automation) {
      webkit_web_context_set_automation_allowed(web_context_, TRUE);
      g_signal_connect(web_context_, "automation-started", G_CALLBACK(on_automation_started), this);
    }

    content_ = webkit_user_content_manager_new();
    // A restart writes the page's pending edits first, as quitting does.
    PluginTable plugins = process_plugin({[this](int code) { exit(code); },
                                          [this] {
                                            flush_page([this] {
                                              restart_ = true;
                                              exit(0);
                                            });
                                          }});
    plugins.merge(updater_plugin(updater_settings(ctx_.updater, ctx_.version),
                                 {post_to_main, [this](const std::string& script) {
                                    if (!main_window_) return;
                                    webkit_web_view_evaluate_javascript(main_window_->view(), script.c_str(), -1,
                                                                        nullptr, nullptr, nullptr, nullptr, nullptr);
                                  }}));
    bridge_ = std::make_unique<Bridge>(ctx_, std::move(plugins), hooks_.commands);

    main_window_ = std::make_unique<MainWindow>(gtk_app_, web_context_, content_, ctx_, options_.automation);
    main_window_->on_window_event = [this](WindowEvent event) { return hooks_.window_event(*main_window_, event); };
    main_window_->on_page_process_ended = hooks_.page_process_ended;
    bridge_->attach(content_, main_window_->view(), ctx_.window.label);
    if (!options_.test_page_script.empty()) {
      add_test_page_script(content_, options_.test_page_script);
      // The test reads why its script failed from the program's output.
      webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(main_window_->view()),
                                                                  TRUE);
    }
    if (options_.automation) main_window_->on_view_closed = [this] { exit(0); };
    main_window_->load_page();
    main_window_->present_first_time();

    terminate_source_ = g_unix_signal_add(SIGTERM, on_terminate, this);
    hooks_.setup(*this);
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) noexcept {
    auto* self = static_cast<DesktopApp*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, self->ctx_.product_name.c_str());
    guint64 major = 0, minor = 0, micro = 0;
    std::sscanf(self->ctx_.version.c_str(), "%lu.%lu.%lu", &major, &minor, &micro);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
  }

  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) noexcept {
    auto* self = static_cast<DesktopApp*>(data);
    return self->main_window_ ? self->main_window_->view() : nullptr;
  }

  const AppContext& ctx_;
  AppHooks hooks_;
  ShellOptions options_;
  GtkApplication* gtk_app_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  std::unique_ptr<Bridge> bridge_;
  std::unique_ptr<MainWindow> main_window_;
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);
  guint terminate_source_ = 0;
  bool started_ = false;
  bool restart_ = false;
  int exit_code_ = 0;
};

}  // namespace

ShellOutcome run_desktop(const AppContext& ctx, const AppHooks& hooks, const std::vector<std::string>& args,
                         const ShellOptions& options) {
  ShellOutcome outcome;
  {
    DesktopApp app(ctx, hooks, options);
    outcome = app.run(args);
  }
  if (outcome.restart) {
    // Ending the application queued the release of its bus name; send it
    // now, before the restarted program asks for the name.
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
  }
  return outcome;
}

}  // namespace app::shell
