#pragma once
// HTTPS requests of the program's own (the updater's check and download),
// on libcurl. Certificate checks stay on; only https addresses are fetched,
// and plain http only to the loopback host when the caller allows it (test
// services). Every call blocks: run it off the main thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "util/result.hpp"

namespace app::platform {

struct HttpLimits {
  // The whole request, from connecting to the last byte; zero for none.
  std::chrono::milliseconds total{0};
  // Time without a received byte (after connecting too); zero for none.
  std::chrono::milliseconds stall{0};
  // The largest body accepted.
  std::uint64_t max_bytes = 0;
  bool allow_loopback_http = false;
};

// Whether `url` may be fetched under the scheme rules above.
bool fetchable_address(const std::string& url, bool allow_loopback_http);

struct HttpText {
  long status = 0;
  std::string body;
};

// GET into memory.
Result<HttpText> http_get_text(const std::string& url, const HttpLimits& limits,
                               const std::atomic<bool>* cancel = nullptr);

struct HttpSink {
  // The announced length of the body, when the server sent one.
  std::function<void(std::optional<std::uint64_t> length)> started;
  // A received chunk; an error text aborts the transfer with that text.
  std::function<Status(std::span<const std::uint8_t> chunk)> chunk;
};

// GET streamed to `sink`; fails on a status other than 2xx.
Status http_get_stream(const std::string& url, const HttpLimits& limits, const HttpSink& sink,
                       const std::atomic<bool>* cancel = nullptr);

}  // namespace app::platform
