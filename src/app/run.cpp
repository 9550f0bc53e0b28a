#include "app/run.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>

#include "app/command_runner.hpp"
#include "app/config.hpp"
#include "app/dispatcher.hpp"
#include "app/setup.hpp"
#include "app/tray.hpp"
#include "app/window_events.hpp"
#include "commands/unsent_edits.hpp"
#include "platform/page_painter.hpp"
#include "platform/panic.hpp"
#include "platform/startup_log.hpp"
#include "shell/desktop_app.hpp"
#include "shell/main_loop.hpp"

namespace app {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

struct ContextJob {
  std::optional<AppContext> ctx;
  std::string failure;
};

void* build_context(void* data) {
  pthread_setname_np(pthread_self(), "app-context");
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->ctx = build_app_context();
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

// The configuration is built on a thread of its own with an 8 MiB stack,
// and start-up waits for it.
AppContext build_context_on_thread() {
  ContextJob job;
  pthread_attr_t attr;
  pthread_t thread;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  int created = pthread_create(&thread, &attr, build_context, &job);
  pthread_attr_destroy(&attr);
  if (created != 0) panic("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  if (!job.ctx) {
    std::fputs("Quillora: the generated application context panicked during its creation\n", stderr);
    panic(job.failure);
  }
  return std::move(*job.ctx);
}

// Starts the program anew in this process. The executable is the one read
// at start-up, so an update that replaced the file starts the new version.
[[noreturn]] void restart_process(const std::string& executable, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(executable.c_str(), argv.data());
  panic("restart failed: cannot start " + executable);
}

std::string executable_path(const char* fallback) {
  gchar* path = g_file_read_link("/proc/self/exe", nullptr);
  std::string result = path ? path : fallback;
  g_free(path);
  return result;
}

}  // namespace

int run(int argc, char** argv) { return run_with_test_page_script(argc, argv, {}); }

int run_with_test_page_script(int argc, char** argv, std::string script) {
  log_startup("=== Application starting ===");
  // Before the first thread: it sets a variable the page's process reads.
  platform::choose_page_painter();
  const std::string executable = executable_path(argv[0]);
  std::vector<std::string> args(argv, argv + argc);
  shell::ShellOptions options;
  options.test_page_script = std::move(script);
  for (const auto& a : args)
    if (a == "--automation") options.automation = true;

  AppContext ctx = build_context_on_thread();
  // The tray stays for the life of the application: its menu calls the
  // handlers with the running shell.
  std::unique_ptr<TrayBuilder> tray;
  shell::AppHooks hooks;
  // Project folder work runs off the main thread, answered on the main loop.
  CommandRunner commands(shell::post_to_main);
  hooks.commands = [&commands](const std::string& name, Json args, const Reply& reply) {
    return commands.dispatch(name, std::move(args), reply);
  };
  hooks.commands_quiet_for = [&commands] { return commands.quiet_for(); };
  // What the page had not yet handed over is what its reload asks for.
  hooks.page_process_ended = commands::page_process_ended;
  hooks.setup = [&ctx, &tray](AppHandle& handle) {
    tray = make_system_tray(std::string(g_get_user_runtime_dir()) + "/" + ctx.identifier);
    (void)setup(handle, ctx, *tray);
  };
  hooks.window_event = on_close_requested;
  hooks.second_instance = on_second_instance;
  // A request to terminate quits as the tray does, writing pending edits first.
  hooks.terminate_requested = [](AppHandle& handle) { quit_after_flush(handle); };
  shell::ShellOutcome outcome = shell::run_desktop(ctx, hooks, args, options);
  // However the program ends, a save still running (or queued behind it)
  // finishes before the process goes.
  commands.finish();
  if (outcome.error) {
    log_startup("Running the application returned an error: " + *outcome.error);
    panic(*outcome.error);
  }
  if (outcome.restart) restart_process(executable, args);
  return outcome.exit_code;
}

}  // namespace app
