/*
 * Drives the updater plugin against a local server that offers a signed package, from the check to
 * the replaced file on disk. Commands are called through the plugin table, and the work they post
 * back waits in a fake main loop until the test pumps it. Replies land in Answer objects and
 * progress scripts in a list of page events. A check has to come before an install, because the
 * plugin installs only what a check has offered.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <regex>
#include <thread>

#include "shell/updater_plugin.hpp"
#include "support/local_http_server.hpp"
#include "support/ops_fixtures.hpp"
#include "support/store_fixtures.hpp"
#include "support/test_signer.hpp"
#include "util/json.hpp"

using app::Json;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
using namespace std::chrono_literals;

namespace {

// Stands in for the main loop: actions posted from the worker wait here
// until the test runs them, as GLib would on the main thread.
struct FakeMainLoop {
  // Guards queue, which a worker may fill while the test thread empties it.
  std::mutex mutex;
  std::deque<std::function<void()>> queue;
  std::vector<Json> page_events;

  app::shell::UpdaterHost host() {
    return {[this](std::function<void()> action) {
              std::lock_guard lock(mutex);
              queue.push_back(std::move(action));
            },
            [this](const std::string& script) {
              // The script dispatches {detail: ...}; keep the detail.
              std::smatch m;
              // Captures the text between "{ detail: " and the closing " }));". If a script has
              // another shape, the assertion fails and leaves the lambda before anything is
              // parsed.
              ASSERT_TRUE(std::regex_search(script, m, std::regex(R"(\{ detail: (.*) \}\)\);$)")));
              page_events.push_back(*app::parse_json(m[1].str()));
            }};
  }
  // Runs posted actions until `done` or the time runs out.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    // A steady clock keeps the limit right even if the system time is changed during the run.
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      // The action is moved out under the lock but run after its release. It may post another
      // action, and locking this mutex again on the same thread would hang.
      std::function<void()> next;
      {
        std::lock_guard lock(mutex);
        if (!queue.empty()) {
          next = std::move(queue.front());
          queue.pop_front();
        }
      }
      if (next) next();
      else std::this_thread::sleep_for(5ms);
    }
    return true;
  }
};

// Holds the one reply of a command, and text stays empty until it comes. The callbacks keep this
// object's address, so it must outlive the command it was given to.
struct Answer {
  std::optional<std::string> text;  // "ok:<json>" or "err:<text>"
  app::Reply reply() {
    return {[this](const Json& v) { text = "ok:" + app::dump_compact(v); },
            [this](const std::string& t) { text = "err:" + t; }};
  }
};

// Sets up one complete update offer: an installed file reading "old", a server, and a package
// signed with the key in the settings. The package is 64 bytes from the running executable plus
// filler, so package_size must be at least 64; 1 << 20 gives 1048512 filler bytes.
struct Service {
  TempDir dir;
  test::LocalHttpServer server;
  test::TestSigner signer;
  app::commands::UpdaterSettings settings;
  std::string package;

  // A program this machine runs (this test's own header), filled up to the size.
  explicit Service(size_t package_size)
      : package(read_file("/proc/self/exe").substr(0, 64) + std::string(package_size - 64, 'p')) {
    write_file(dir.path() / "quillora", "old");
    settings.endpoint = server.url("/api/check_update.php?format=updater&currentVersion={{current_version}}");
    settings.pubkey = signer.public_key_setting();
    settings.current_version = "2.1.8";
    settings.install_path = dir.path() / "quillora";
    settings.allow_loopback_http = true;
    // The signature is made over the very bytes the package route serves, so changing the package
    // later needs a new signature and offer.
    const Json offer = {{"version", "2.2.0"},
                        {"url", server.url("/quillora-2.2.0")},
                        {"signature", signer.sign(package, "file:quillora-2.2.0\tversion:2.2.0")},
                        {"notes", "说明"},
                        {"pub_date", "2026-01-02"}};
    server.route("/api/check_update.php", {200, offer.dump(), "application/json"});
    server.route("/quillora-2.2.0", {200, package});
  }
};

Answer call(app::shell::PluginTable& plugins, FakeMainLoop& loop, const std::string& name, const Json& args) {
  Answer answer;
  plugins.at(name)(args, answer.reply());
  // Waiting means running posted actions, so a reply that arrives through the loop can be
  // delivered. After the limit the test fails and text is still empty.
  EXPECT_TRUE(loop.run_until([&] { return answer.text.has_value(); })) << name;
  return answer;
}

}  // namespace

TEST(UpdaterPlugin, ChecksThenInstallsWithMergedProgressEvents) {
  Service service(8 << 20);
  FakeMainLoop loop;
  auto plugins = app::shell::updater_plugin(service.settings, loop.host());

  EXPECT_EQ(call(plugins, loop, "plugin:updater|check", {{"timeout", 5000}}).text,
            R"(ok:{"body":"说明","currentVersion":"2.1.8","date":"2026-01-02","version":"2.2.0"})");
  auto installed = call(plugins, loop, "plugin:updater|download_and_install", {{"channel", "c1"}, {"timeout", 5000}});
  EXPECT_EQ(installed.text, "ok:null");
  EXPECT_EQ(read_file(service.dir.path() / "quillora"), service.package);

  ASSERT_GE(loop.page_events.size(), 3u);
  EXPECT_EQ(loop.page_events.front(),
            Json({{"channel", "c1"}, {"event", "Started"}, {"data", {{"contentLength", service.package.size()}}}}));
  EXPECT_EQ(loop.page_events.back(), Json({{"channel", "c1"}, {"event", "Finished"}, {"data", Json::object()}}));
  std::uint64_t received = 0;
  // Skips the first and last events, Started and Finished, so only Progress events remain between
  // them.
  for (size_t i = 1; i + 1 < loop.page_events.size(); ++i) {
    EXPECT_EQ(loop.page_events[i]["event"], "Progress");
    received += loop.page_events[i]["data"]["chunkLength"].get<std::uint64_t>();
  }
  // Merging may join chunks but must not lose bytes or count them twice. The bound below is 8 << 4
  // = 128, the fewest pieces of 64 KiB that make up 8 MiB, so one event per chunk would fail it.
  EXPECT_EQ(received, service.package.size());
  // 8 MiB arrive in 64 KiB pieces or smaller: far more chunks than events.
  EXPECT_LT(loop.page_events.size(), 8u << 4);
}

TEST(UpdaterPlugin, InstallsOnlyWhatACheckOfferedAndOneAtATime) {
  Service service(1 << 20);
  FakeMainLoop loop;
  auto plugins = app::shell::updater_plugin(service.settings, loop.host());
  // No check has run on this plugin yet, so there is no offer to install.
  EXPECT_EQ(call(plugins, loop, "plugin:updater|download_and_install", Json::object()).text,
            "err:没有可安装的更新，请先检查更新");

  Answer first;
  plugins.at("plugin:updater|check")(Json::object(), first.reply());
  // Nothing has pumped the loop since the first check began, so that check is still under way when
  // the second is refused. The refusal must not disturb it, which the lines below confirm.
  EXPECT_EQ(call(plugins, loop, "plugin:updater|check", Json::object()).text, "err:已有一次更新正在进行，请稍候");
  ASSERT_TRUE(loop.run_until([&] { return first.text.has_value(); }));
  EXPECT_TRUE(first.text->starts_with("ok:{"));
}

// Quitting while a download hangs cancels the worker instead of waiting
// for the time limit.
TEST(UpdaterPlugin, DestroyingThePluginCancelsARunningDownload) {
  Service service(1 << 20);
  // The full length is still announced but sending stops after 4096 bytes, so the client keeps
  // waiting for the rest.
  service.server.route("/quillora-2.2.0", {200, service.package, "application/octet-stream", true, size_t{4096}});
  FakeMainLoop loop;
  // Held by pointer so that the test can destroy the table at a chosen moment, with the download
  // still running.
  auto plugins = std::make_unique<app::shell::PluginTable>(app::shell::updater_plugin(service.settings, loop.host()));
  call(*plugins, loop, "plugin:updater|check", Json::object());
  Answer install;
  plugins->at("plugin:updater|download_and_install")({{"timeout", 60000}}, install.reply());
  ASSERT_TRUE(loop.run_until([&] { return !loop.page_events.empty(); }));  // the download has started
  auto start = std::chrono::steady_clock::now();
  plugins.reset();
  // The install was given 60 seconds, so finishing within 5 shows that it was cancelled and did
  // not simply time out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(read_file(service.dir.path() / "quillora"), "old");
  // Only the old program may remain: a partly downloaded file left beside it would appear in this
  // list.
  EXPECT_EQ(ops_test::entries(service.dir.path()), std::vector<std::string>{"quillora"});
}
