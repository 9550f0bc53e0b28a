#include "shell/desktop_app.hpp"

#include <cstdio>
#include <memory>

#include <webkit2/webkit2.h>

#include "app/setup.hpp"
#include "app/tray.hpp"
#include "app/window_events.hpp"
#include "shell/app_scheme.hpp"
#include "shell/bridge.hpp"
#include "shell/downloads.hpp"
#include "shell/main_window.hpp"

namespace app::shell {
namespace {

class DesktopApp final : public AppHandle {
 public:
  DesktopApp(const AppContext& ctx, const ShellOptions& options) : ctx_(ctx), options_(options) {
    gtk_app_ = gtk_application_new(ctx.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
    g_signal_connect(gtk_app_, "command-line", G_CALLBACK(on_command_line), this);
  }

  ~DesktopApp() override {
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

 private:
  static int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
    auto* self = static_cast<DesktopApp*>(data);
    if (g_application_command_line_get_is_remote(command_line)) {
      int argc = 0;
      gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
      std::vector<std::string> args(argv, argv + argc);
      g_strfreev(argv);
      const gchar* cwd = g_application_command_line_get_cwd(command_line);
      on_second_instance(*self, args, cwd ? cwd : "");
      return 0;
    }
    if (!self->started_) self->start();
    return 0;
  }

  // The first event of the primary instance: the window, then setup.
  void start() {
    started_ = true;
    g_application_hold(G_APPLICATION(gtk_app_));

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
    PluginTable plugins = process_plugin({[this](int code) { exit(code); },
                                          [this] {
                                            restart_ = true;
                                            exit(0);
                                          }});
    plugins.merge(updater_plugin(ctx_.updater));
    bridge_ = std::make_unique<Bridge>(ctx_, std::move(plugins));

    main_window_ = std::make_unique<MainWindow>(gtk_app_, web_context_, content_, ctx_, options_.automation);
    bridge_->attach(content_, main_window_->view(), ctx_.window.label);
    if (options_.automation) main_window_->on_view_closed = [this] { exit(0); };
    main_window_->load_page();
    main_window_->present_first_time();

    const std::string icon_folder = std::string(g_get_user_runtime_dir()) + "/" + ctx_.identifier;
    tray_ = make_system_tray(icon_folder);
    (void)setup(*this, ctx_, *tray_);
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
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

  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    auto* self = static_cast<DesktopApp*>(data);
    return self->main_window_ ? self->main_window_->view() : nullptr;
  }

  const AppContext& ctx_;
  ShellOptions options_;
  GtkApplication* gtk_app_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  std::unique_ptr<Bridge> bridge_;
  std::unique_ptr<MainWindow> main_window_;
  std::unique_ptr<TrayBuilder> tray_;
  bool started_ = false;
  bool restart_ = false;
  int exit_code_ = 0;
};

}  // namespace

ShellOutcome run_desktop(const AppContext& ctx, const std::vector<std::string>& args, const ShellOptions& options) {
  ShellOutcome outcome;
  {
    DesktopApp app(ctx, options);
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
