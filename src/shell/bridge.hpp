#pragma once
// The page bridge: the page calls `window.__QUILLORA__.invoke(name, args)`,
// which posts the JSON text of {token, name, args} to a WebKit script
// message handler (see page_binding.hpp); the shell answers each call once,
// resolving with a JSON value or rejecting with an error text.
//
// Only the application's own page may call: the injected script (top frame
// of the app origin only) carries a secret the handler checks, and the view
// must be showing the app's page. Calls run on the main thread one at a
// time; a call that arrives while another runs (say inside a folder
// picker's nested main loop) waits for it to finish.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "shell/app_context.hpp"
#include "shell/plugins.hpp"
#include "shell/reply.hpp"
#include "util/json.hpp"

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;

namespace app::shell {

// Who is calling, as far as the shell can tell.
struct CallOrigin {
  bool own_page = false;
  std::string window_label;
};

inline constexpr const char* kForeignCaller = "Calls are accepted only from the application's own page";

// The application's named commands: when `name` is one of them, answers
// through `reply` and returns true; otherwise returns false without
// answering.
using CommandDispatcher = std::function<bool(const std::string& name, Json args, const Reply& reply)>;

// Answers one call: plug-in commands pass the access table, the others go
// to the application's commands; unknown names are rejected with "Command
// <name> not found".
void route_call(const std::string& name, Json args, const CallOrigin& origin, const AccessTable& access,
                const PluginTable& plugins, const CommandDispatcher& commands, const Reply& reply);

// A reply that answers at most once, whatever its users do.
Reply once(Reply reply);

class Bridge {
 public:
  Bridge(const AppContext& ctx, PluginTable plugins, CommandDispatcher commands);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Injects `invoke` into the app's page and listens for its calls from `view`.
  void attach(WebKitUserContentManager* manager, WebKitWebView* view, std::string window_label);

  // The script injected at document start.
  std::string page_script() const;

  struct Call {
    std::string name;
    Json args;
    CallOrigin origin;
    Reply reply;
  };
  // Queues a call and, unless one is running, runs every queued call in order.
  void submit(Call call);

  const std::string& token() const { return token_; }
  WebKitWebView* view() const { return view_; }
  const std::string& window_label() const { return window_label_; }

 private:
  const AppContext& ctx_;
  PluginTable plugins_;
  CommandDispatcher commands_;
  std::string token_;
  WebKitWebView* view_ = nullptr;
  std::string window_label_;
  std::deque<Call> queue_;
  bool running_ = false;
};

}  // namespace app::shell
