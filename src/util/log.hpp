#pragma once
// The logging facade: one spdlog logger per target string
// ("app_lib::commands::project", ...). The program attaches no sink and
// leaves every logger off, so records are dropped; tests attach a sink with
// attach_log_sink and read what the bodies reported.
#include <memory>
#include <string>

#include <spdlog/spdlog.h>

namespace app {

// The logger of one target, created on first use.
std::shared_ptr<spdlog::logger> logger(const std::string& target);

// Sends the records of every target (present and future) to `sink` at
// level info and above; passing nullptr detaches it and turns logging off.
void attach_log_sink(std::shared_ptr<spdlog::sinks::sink> sink);

}  // namespace app
