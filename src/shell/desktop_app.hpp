#pragma once
// The desktop application on GTK and WebKitGTK: one GtkApplication
// registered under the configuration's identifier (a second launch hands its
// arguments over to the running one and ends), the main window with its web
// view, the bridge and the plug-ins. What the application itself does (its
// commands, its setup step such as the tray, its window behaviour) comes in
// as function objects.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/app_context.hpp"
#include "shell/app_handle.hpp"
#include "shell/bridge.hpp"

namespace app::shell {

// The application's part; every hook must be set.
struct AppHooks {
  // The page's named commands (see route_call).
  CommandDispatcher commands;
  // Runs once, when the main window has been created and shown.
  std::function<void(AppHandle& app)> setup;
  // An event of the main window; returns true when a close must be prevented.
  std::function<bool(WindowHandle& window, WindowEvent event)> window_event;
  // Another launch of the program handed its arguments and working folder
  // over to this one.
  std::function<void(AppHandle& app, const std::vector<std::string>& args, const std::string& cwd)> second_instance;
  // How long the page's commands have been quiet (AppHandle::page_quiet_for).
  std::function<std::chrono::milliseconds()> commands_quiet_for;
  // The page's web process ended (crashed, killed); the page is reloaded.
  std::function<void()> page_process_ended;
  // The system asked the program to end (SIGTERM: log-out, shutdown, kill).
  std::function<void(AppHandle& app)> terminate_requested;
};

struct ShellOptions {
  // Started by a WebDriver: the view may be driven remotely, and the
  // program ends when the driver closes it.
  bool automation = false;
  // A test's own script, added to the page after the shell's binding so it
  // can drive the program without a WebDriver. The program never sets it.
  std::string test_page_script;
};

struct ShellOutcome {
  int exit_code = 0;
  bool restart = false;  // the page asked for a restart
  std::optional<std::string> error;  // the application could not be started
};

// Runs the event loop until the application ends.
ShellOutcome run_desktop(const AppContext& ctx, const AppHooks& hooks, const std::vector<std::string>& args,
                         const ShellOptions& options);

}  // namespace app::shell
