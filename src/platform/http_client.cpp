/*
 * Runs blocking GET requests through libcurl. Both public request calls go through perform, which
 * checks the address, sets up one easy handle and lets libcurl call back while it runs: on_data
 * passes body chunks to the sink, on_progress watches for cancellation and stalls. A Transfer on
 * perform's stack carries the state between them, and a callback that stops the transfer leaves
 * its reason there for perform to return.
 */
#include "platform/http_client.hpp"

#include <curl/curl.h>

#include <memory>

namespace app::platform {
namespace {

using Clock = std::chrono::steady_clock;

// The static runs curl_global_init once, even when several threads make their first request
// together; a failure is remembered, not retried.
bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

struct UrlParts {
  std::string scheme, host;
};

std::optional<UrlParts> split_url(const std::string& url) {
  CURLU* handle = curl_url();
  if (!handle) return std::nullopt;
  std::optional<UrlParts> parts;
  char* scheme = nullptr;
  char* host = nullptr;
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK)
    parts = UrlParts{scheme, host};
  // curl_free accepts null, so a part that an earlier failed step never filled needs no check.
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(handle);
  return parts;
}

bool is_loopback_host(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// One transfer's bookkeeping, shared with libcurl's callbacks.
struct Transfer {
  // The pointers are borrowed from perform's arguments and its handle, which outlive the transfer.
  const HttpLimits* limits = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  const HttpSink* sink = nullptr;
  CURL* curl = nullptr;
  bool started = false;
  std::uint64_t received = 0;
  Clock::time_point last_byte = Clock::now();
  std::string error;  // why a callback stopped the transfer
};

// Tells the sink the length once, ahead of the first chunk; later calls return at once. libcurl
// reports an unknown length as -1, which becomes nullopt.
void announce(Transfer& t) {
  if (t.started) return;
  t.started = true;
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (t.sink->started) t.sink->started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
}

size_t on_data(char* data, size_t size, size_t count, void* user) noexcept {
  auto& t = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  // An error's body is neither the reply nor the package: stop reading it.
  if (status < 200 || status > 299) {
    t.error = "更新服务返回了错误状态 " + std::to_string(status);
    return CURL_WRITEFUNC_ERROR;
  }
  t.received += bytes;
  t.last_byte = Clock::now();
  // Counted here because a reply may announce no length. With a limit of 100, chunks of 60 and 50
  // make 110, and the second is refused before the sink sees it.
  if (t.limits->max_bytes && t.received > t.limits->max_bytes) {
    t.error = "文件超过允许的大小";
    return CURL_WRITEFUNC_ERROR;
  }
  announce(t);
  // An exception must not unwind through libcurl's C frames, so one thrown by the chunk callback
  // becomes a failed transfer.
  try {
    auto ok = t.sink->chunk(std::span(reinterpret_cast<const std::uint8_t*>(data), bytes));
    if (!ok) {
      t.error = ok.error();
      return CURL_WRITEFUNC_ERROR;
    }
  } catch (...) {
    t.error = "写入下载内容失败";
    return CURL_WRITEFUNC_ERROR;
  }
  return bytes;
}

// libcurl calls this about once a second even when nothing arrives, so a cancel or a stall is
// noticed on a silent connection too. A nonzero result aborts the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  auto& t = *static_cast<Transfer*>(user);
  if (t.cancel && t.cancel->load()) {
    t.error = "已取消";
    return 1;
  }
  // Only body bytes move last_byte, so time spent connecting and waiting for headers counts as
  // well. A limit of 30000 ms is reported as 30 seconds.
  if (t.limits->stall.count() > 0 && Clock::now() - t.last_byte > t.limits->stall) {
    t.error = "超过 " + std::to_string(t.limits->stall.count() / 1000) + " 秒没有收到数据，已停止";
    return 1;
  }
  return 0;
}

Status perform(const std::string& url, const HttpLimits& limits, const HttpSink& sink,
               const std::atomic<bool>* cancel, long* status_out, bool require_success) {
  if (!curl_ready()) return fail("网络组件无法启动");
  if (!fetchable_address(url, limits.allow_loopback_http)) return fail("只允许通过 https 连接更新服务：" + url);
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return fail("网络组件无法启动");
  Transfer t;
  t.limits = &limits;
  t.cancel = cancel;
  t.sink = &sink;
  t.curl = curl.get();
  const char* protocols = limits.allow_loopback_http ? "https,http" : "https";
  CURL* c = curl.get();
  char error_buffer[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
  // Redirects may lead only to https, even when the first address was allowed to be loopback http.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for its timeouts, which would be unsafe with several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 0L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Quillora-updater");
  if (limits.total.count() > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
  // Turns down a reply at once when its announced length is too large; on_data catches the rest.
  if (limits.max_bytes) curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  CURLcode code = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status_out) *status_out = status;
  if (code != CURLE_OK) {
    // The callback's reason comes first: libcurl's own code would only say that a callback stopped
    // the transfer.
    if (!t.error.empty()) return fail(t.error);
    if (code == CURLE_OPERATION_TIMEDOUT) return fail("连接更新服务超时");
    if (code == CURLE_FILESIZE_EXCEEDED) return fail("文件超过允许的大小");
    return fail(std::string("网络请求失败：") + (error_buffer[0] ? error_buffer : curl_easy_strerror(code)));
  }
  // Error replies with a body already failed in on_data; this catches those without one.
  if (require_success && (status < 200 || status > 299))
    return fail("更新服务返回了错误状态 " + std::to_string(status));
  // An empty body still starts (and ends) the transfer.
  announce(t);
  return {};
}

}  // namespace

bool fetchable_address(const std::string& url, bool allow_loopback_http) {
  auto parts = split_url(url);
  if (!parts) return false;
  if (parts->scheme == "https") return true;
  return allow_loopback_http && parts->scheme == "http" && is_loopback_host(parts->host);
}

// An error status with a body fails, but a reply without one succeeds whatever its status: an
// empty 304 gives status 304 and an empty body, so callers must look at the status.
Result<HttpText> http_get_text(const std::string& url, const HttpLimits& limits, const std::atomic<bool>* cancel) {
  HttpText out;
  HttpSink sink{nullptr, [&out](std::span<const std::uint8_t> chunk) -> Status {
                  out.body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
                  return {};
                }};
  if (auto done = perform(url, limits, sink, cancel, &out.status, false); !done) return fail(done.error());
  return out;
}

Status http_get_stream(const std::string& url, const HttpLimits& limits, const HttpSink& sink,
                       const std::atomic<bool>* cancel) {
  return perform(url, limits, sink, cancel, nullptr, true);
}

}  // namespace app::platform
