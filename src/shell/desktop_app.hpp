#pragma once
// The desktop application on GTK and WebKitGTK: one GtkApplication
// registered under the configuration's identifier (a second launch hands its
// arguments over to the running one and ends), the main window with its web
// view, the tray, the bridge and the plug-ins.
#include <optional>
#include <string>
#include <vector>

#include "app/config.hpp"

namespace app::shell {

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
ShellOutcome run_desktop(const AppContext& ctx, const std::vector<std::string>& args, const ShellOptions& options);

}  // namespace app::shell
