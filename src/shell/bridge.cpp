#include "shell/bridge.hpp"

#include <exception>

#include <webkit2/webkit2.h>

#include "platform/panic.hpp"
#include "shell/navigation.hpp"
#include "shell/page_binding.hpp"
#include "shell/script_values.hpp"

namespace app::shell {

void route_call(const std::string& name, Json args, const CallOrigin& origin, const AccessTable& access,
                const PluginTable& plugins, const CommandDispatcher& commands, const Reply& reply) {
  if (!origin.own_page) return reply.reject(kForeignCaller);
  if (name.starts_with("plugin:")) {
    if (auto allowed = check_plugin_access(access, origin.window_label, origin.own_page, name); !allowed)
      return reply.reject(allowed.error());
    auto command = plugins.find(name);
    if (command == plugins.end()) return reply.reject("Command " + name + " not found");
    return command->second(args, reply);
  }
  if (!commands || !commands(name, std::move(args), reply)) reply.reject("Command " + name + " not found");
}

Reply once(Reply reply) {
  auto answered = std::make_shared<bool>(false);
  auto inner = std::make_shared<Reply>(std::move(reply));
  return Reply{
      [answered, inner](const Json& value) {
        if (std::exchange(*answered, true)) return;
        inner->resolve(value);
      },
      [answered, inner](const std::string& text) {
        if (std::exchange(*answered, true)) return;
        inner->reject(text);
      },
  };
}

namespace {

std::string random_token() {
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    g_snprintf(part, sizeof part, "%08x", g_random_int());
    token += part;
  }
  return token;
}

// Keeps WebKit's reply handle alive until the call is answered, even when
// it waits in the queue. An answer is built in the script context that the
// call's message came from, held until then: a value made in a context of
// our own belongs to another script engine, and handing such values to
// WebKit's reply broke the engine's allocator after a few large answers.
Reply webkit_reply(WebKitScriptMessageReply* reply, JSCContext* context) {
  struct Handle {
    Handle(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    }
    WebKitScriptMessageReply* reply;
    JSCContext* context;
  };
  auto handle = std::make_shared<Handle>(reply, context);
  return once(Reply{
      [handle](const Json& value) {
        JSCValue* result = script_from_json(handle->context, value);
        webkit_script_message_reply_return_value(handle->reply, result);
        g_object_unref(result);
      },
      [handle](const std::string& text) { webkit_script_message_reply_return_error_message(handle->reply, text.c_str()); },
  });
}

gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* bridge = static_cast<Bridge*>(data);
  try {
    Reply answer = webkit_reply(reply, jsc_value_get_context(message));
    auto call = read_call_message(message);
    if (!call) {
      answer.reject(call.error());
      return TRUE;
    }
    const char* uri = webkit_web_view_get_uri(bridge->view());
    CallOrigin origin;
    origin.own_page = call->token == bridge->token() && uri && is_own_page(uri);
    origin.window_label = bridge->window_label();
    bridge->submit({std::move(call->name), std::move(call->args), origin, answer});
  } catch (const std::exception& e) {
    app::panic(std::string("page bridge failed: ") + e.what());
  } catch (...) {
    app::panic("page bridge failed");
  }
  return TRUE;
}

}  // namespace

Bridge::Bridge(const AppContext& ctx, PluginTable plugins, CommandDispatcher commands)
    : ctx_(ctx), plugins_(std::move(plugins)), commands_(std::move(commands)), token_(random_token()) {}

Bridge::~Bridge() = default;

// Only the app's own page gets the bridge: the top document at the app's
// address, opened by no other window. A pop-up that the page opens and
// fills (the print window) runs this script too: blank, or once written
// into, at the page's address but with its opener still set, so it gets
// nothing to call commands with (the page cuts the opener afterwards).
std::string Bridge::page_script() const { return binding_script(kAppOrigin, token_); }

void Bridge::attach(WebKitUserContentManager* manager, WebKitWebView* view, std::string window_label) {
  view_ = view;
  window_label_ = std::move(window_label);
  const std::string origin_pattern = std::string(kAppOrigin) + "/*";
  const char* allow[] = {origin_pattern.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(page_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  g_signal_connect(manager, "script-message-with-reply-received::invoke", G_CALLBACK(on_invoke), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "invoke", nullptr);
}

void Bridge::submit(Call call) {
  queue_.push_back(std::move(call));
  if (running_) return;
  running_ = true;
  while (!queue_.empty()) {
    Call next = std::move(queue_.front());
    queue_.pop_front();
    route_call(next.name, std::move(next.args), next.origin, ctx_.access, plugins_, commands_, next.reply);
  }
  running_ = false;
}

}  // namespace app::shell
