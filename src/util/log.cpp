/*
 * Hands out named spdlog loggers that share one optional sink, with a mutex guarding both lookup
 * and sink changes.
 */
#include "util/log.hpp"

#include <mutex>

namespace app {
namespace {
std::mutex g_mutex;
// Null means logging is off; configure reads it, so callers hold g_mutex.
std::shared_ptr<spdlog::sinks::sink> g_sink;

void configure(spdlog::logger& l) {
  l.sinks().clear();
  if (g_sink) {
    l.sinks().push_back(g_sink);
    l.set_level(spdlog::level::info);
  } else {
    l.set_level(spdlog::level::off);
  }
}
}  // namespace

std::shared_ptr<spdlog::logger> logger(const std::string& target) {
  std::lock_guard lock(g_mutex);
  // Lookup and registration share one lock, because registering a name twice throws.
  if (auto existing = spdlog::get(target)) return existing;
  auto l = std::make_shared<spdlog::logger>(target);
  configure(*l);
  spdlog::register_logger(l);
  return l;
}

void attach_log_sink(std::shared_ptr<spdlog::sinks::sink> sink) {
  std::lock_guard lock(g_mutex);
  g_sink = std::move(sink);
  spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& l) { configure(*l); });
}

}  // namespace app
