/*
 * Answers the web view's requests for the app scheme out of the files embedded in the program.
 * Registration hands the context's address to WebKit, which passes it back to serve with each
 * request. Serve picks the file and unpacks it; success and failure alike end in respond, so error
 * pages carry the security policy too.
 */
#include "shell/app_scheme.hpp"

#include <webkit2/webkit2.h>

#include "shell/navigation.hpp"

namespace app::shell {
namespace {

void respond(WebKitURISchemeRequest* request, int status, std::string body, std::string_view content_type,
             const std::string& csp) {
  const auto size = static_cast<gint64>(body.size());
  // The stream may be read after this function has returned and `body` is gone, so it gets its own
  // copy, which the GBytes frees.
  GBytes* bytes = g_bytes_new_take(g_memdup2(body.data(), body.size()), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  // The MIME type goes without parameters: "text/plain; charset=utf-8" becomes "text/plain". With
  // no semicolon, find gives npos and the whole text stays.
  std::string mime(content_type.substr(0, content_type.find(';')));
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", std::string(content_type).c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", csp.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& ctx = *static_cast<const AppContext*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // A null or foreign address skips the lookup and gets the same 404 as an unknown path.
  const EmbeddedFile* file =
      uri && is_own_page(uri) ? find_embedded(ctx.files, webkit_uri_scheme_request_get_path(request)) : nullptr;
  if (!file) return respond(request, 404, "Not found", "text/plain; charset=utf-8", ctx.content_security_policy);
  auto bytes = decompress(*file);
  if (!bytes) return respond(request, 500, bytes.error(), "text/plain; charset=utf-8", ctx.content_security_policy);
  respond(request, 200, std::move(*bytes), content_type_for(file->path), ctx.content_security_policy);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const AppContext& ctx) {
  const std::string scheme(kAppScheme);
  // Only the pointer is stored, with no destroy callback; the cast merely fits gpointer, and serve
  // reads it as const again.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, const_cast<AppContext*>(&ctx), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

}  // namespace app::shell
