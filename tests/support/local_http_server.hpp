#pragma once
// A small HTTP/1.1 server on the loopback address for tests: each path
// answers with a fixed status and body; a route may stop sending halfway
// (to test stalled downloads). One connection at a time, closed after each
// answer.
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

struct Route {
  Route(int status = 200, std::string body = "", std::string content_type = "application/octet-stream",
        bool send_length = true, std::optional<size_t> stall_after = std::nullopt)
      : status(status), body(std::move(body)), content_type(std::move(content_type)), send_length(send_length),
        stall_after(stall_after) {}
  int status;
  std::string body;
  std::string content_type;
  bool send_length;
  // When set, only this many bytes of the body are sent, then the server
  // holds the connection open without sending more.
  std::optional<size_t> stall_after;
};

class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  void route(const std::string& path, Route route);
  std::string url(const std::string& path) const;
  // Request targets received, in order (path with query).
  std::vector<std::string> requests() const;

 private:
  void serve();
  void answer(int client);
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace test
