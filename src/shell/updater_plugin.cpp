#include "shell/updater_plugin.hpp"

#include <sys/utsname.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <glib.h>

#include "util/log.hpp"

namespace app::shell {
namespace {

using Clock = std::chrono::steady_clock;
// About ten a second: progress that reads as smooth, from thousands of chunks.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

std::chrono::milliseconds time_limit(const Json& args, std::chrono::milliseconds fallback) {
  auto ms = json_int(args, "timeout");
  return ms && *ms > 0 ? std::chrono::milliseconds(*ms) : fallback;
}

// State shared by the commands and the worker. Destroyed on the main thread
// with the plug-in table: cancels and joins the worker.
struct Updater {
  commands::UpdaterSettings settings;
  UpdaterHost host;
  std::optional<commands::AvailableUpdate> offered;  // main thread only
  std::thread worker;
  std::atomic<bool> cancel{false};
  bool busy = false;  // main thread only

  ~Updater() {
    cancel = true;
    if (worker.joinable()) worker.join();
  }

  // Runs `job` on the worker; its answer reaches `finish` on the main thread.
  template <class Job, class Finish>
  void start(Job job, Finish finish, std::weak_ptr<Updater> self) {
    if (worker.joinable()) worker.join();  // the last job has ended (busy was false)
    busy = true;
    worker = std::thread([this, job = std::move(job), finish = std::move(finish), self]() mutable {
      auto result = std::make_shared<decltype(job())>(job());
      host.post([self, finish = std::move(finish), result]() mutable {
        auto updater = self.lock();
        if (!updater) return;
        updater->busy = false;
        finish(*updater, std::move(*result));
      });
    });
  }
};

// Merges the chunk lengths of Progress events on the worker and hands at
// most one event per interval to the page, plus whatever is left at the end.
class ProgressRelay {
 public:
  ProgressRelay(std::weak_ptr<Updater> updater, UpdaterHost host, std::string channel)
      : updater_(std::move(updater)), host_(std::move(host)), channel_(std::move(channel)) {}

  void send(const std::string& event, Json data) {
    auto script = updater_event_script(channel_, event, data);
    host_.post([updater = updater_, host = host_, script] {
      if (!updater.expired()) host.run_page_script(script);
    });
  }
  void started(std::optional<std::uint64_t> length) {
    Json data = Json::object();
    if (length) data["contentLength"] = *length;
    send("Started", data);
    last_ = Clock::now();
  }
  void progress(std::uint64_t chunk) {
    pending_ += chunk;
    if (Clock::now() - last_ >= kProgressInterval) flush();
  }
  void finished() {
    flush();
    send("Finished", Json::object());
  }

 private:
  void flush() {
    if (pending_ == 0) return;
    send("Progress", {{"chunkLength", pending_}});
    pending_ = 0;
    last_ = Clock::now();
  }
  std::weak_ptr<Updater> updater_;
  UpdaterHost host_;
  std::string channel_;
  std::uint64_t pending_ = 0;
  Clock::time_point last_ = Clock::now();
};

std::string machine_arch() {
  utsname name{};
  if (uname(&name) != 0) return "unknown";
  std::string machine = name.machine;
  if (machine == "arm64") return "aarch64";
  return machine;
}

std::string read_exe_link() {
  gchar* path = g_file_read_link("/proc/self/exe", nullptr);
  std::string result = path ? path : "";
  g_free(path);
  return result;
}

}  // namespace

std::string updater_event_script(const std::string& channel, const std::string& event, const Json& data) {
  const Json detail = {{"channel", channel}, {"event", event}, {"data", data}};
  return std::string("window.dispatchEvent(new CustomEvent(\"") + kUpdaterEvent + "\", { detail: " +
         dump_compact(detail) + " }));";
}

// The configured Windows install mode (run the downloaded installer without
// questions) has no installer to run here: on this platform the package is
// the program itself, and installing it is replacing the executable.
commands::UpdaterSettings updater_settings(const UpdaterConfig& config, const std::string& version) {
  commands::UpdaterSettings settings;
  settings.endpoint = config.endpoints.empty() ? "" : config.endpoints.front();
  settings.pubkey = config.pubkey;
  settings.current_version = version;
  settings.target = "linux";
  settings.arch = machine_arch();
  settings.install_path = read_exe_link();
#ifdef QUILLORA_TEST_BUILD
  // Test builds talk to a local update service with a key made by the test.
  if (const char* endpoint = std::getenv("QUILLORA_TEST_UPDATE_ENDPOINT")) settings.endpoint = endpoint;
  if (const char* key = std::getenv("QUILLORA_TEST_UPDATE_PUBKEY")) settings.pubkey = key;
  settings.allow_loopback_http = true;
#endif
  return settings;
}

PluginTable updater_plugin(commands::UpdaterSettings settings, UpdaterHost host) {
  auto updater = std::make_shared<Updater>();
  updater->settings = std::move(settings);
  updater->host = host;
  std::weak_ptr<Updater> weak = updater;
  PluginTable table;

  table["plugin:updater|check"] = [updater, weak](const Json& args, const Reply& reply) {
    if (updater->busy) return reply.reject("已有一次更新正在进行，请稍候");
    auto limit = time_limit(args, std::chrono::milliseconds(30000));
    updater->start(
        [settings = updater->settings, limit, cancel = &updater->cancel] {
          return commands::check_for_update(settings, limit, cancel);
        },
        [reply](Updater& self, Result<std::optional<commands::AvailableUpdate>> found) {
          if (!found) return reply.reject(found.error());
          self.offered = *found;
          if (!*found) return reply.resolve(nullptr);
          const auto& u = **found;
          reply.resolve({{"version", u.version},
                         {"currentVersion", self.settings.current_version},
                         {"date", u.pub_date},
                         {"body", u.notes}});
        },
        weak);
  };

  table["plugin:updater|download_and_install"] = [updater, weak, host](const Json& args, const Reply& reply) {
    if (updater->busy) return reply.reject("已有一次更新正在进行，请稍候");
    if (!updater->offered) return reply.reject("没有可安装的更新，请先检查更新");
    auto limit = time_limit(args, std::chrono::milliseconds(120000));
    auto relay = std::make_shared<ProgressRelay>(weak, host, json_text_or(args, "channel", ""));
    updater->start(
        [settings = updater->settings, update = *updater->offered, limit, relay, cancel = &updater->cancel] {
          commands::InstallEvents events{[relay](auto length) { relay->started(length); },
                                         [relay](auto chunk) { relay->progress(chunk); },
                                         [relay] { relay->finished(); }};
          return commands::download_and_install(settings, update, limit, events, cancel);
        },
        [reply](Updater& self, Status done) {
          if (!done) {
            logger("app_lib::shell::updater")->warn("installing the update failed: {}", done.error());
            return reply.reject(done.error());
          }
          self.offered.reset();
          reply.resolve(nullptr);
        },
        weak);
  };

  // The page installs in one step; the separate steps are not offered.
  for (const char* command : {"download", "install"})
    table[std::string("plugin:updater|") + command] = [](const Json&, const Reply& reply) {
      reply.reject("请使用 download_and_install 下载并安装更新");
    };
  return table;
}

}  // namespace app::shell
