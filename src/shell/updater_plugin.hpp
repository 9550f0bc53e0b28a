#pragma once
// The updater plug-in: plugin:updater|check and
// plugin:updater|download_and_install. Both run on a worker thread, one at
// a time, and answer on the main thread. While a package downloads, the
// page receives "quillora-updater" events on its window with detail
// {channel, event: "Started"|"Progress"|"Finished", data}; Progress events
// are merged so that about ten per second reach the page, the last one always.
#include <functional>
#include <string>

#include "commands/self_update.hpp"
#include "shell/plugins.hpp"

namespace app::shell {

inline constexpr const char* kUpdaterEvent = "quillora-updater";

struct UpdaterHost {
  // Runs `action` on the main thread (callable from any thread).
  std::function<void(std::function<void()> action)> post;
  // Runs a script in the page (main thread only).
  std::function<void(const std::string& script)> run_page_script;
};

// The script that dispatches one updater event to the page.
std::string updater_event_script(const std::string& channel, const std::string& event, const Json& data);

// The checker's settings as the program runs with them: the configured
// endpoint and key, the running version, this system and processor, and the
// executable named by /proc/self/exe.
commands::UpdaterSettings updater_settings(const UpdaterConfig& config, const std::string& version);

// The plug-in's commands. The worker thread is cancelled and joined when
// the table is destroyed.
PluginTable updater_plugin(commands::UpdaterSettings settings, UpdaterHost host);

}  // namespace app::shell
