/*
 * A small HTTP server for tests that listens on a free loopback port and answers from a table of
 * paths. One background thread takes connections one at a time, records the request target, sends
 * the matching route and closes. Tests may change routes and read the recorded requests while it
 * runs, so both are guarded by a mutex.
 */
#include "support/local_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>

namespace test {

LocalHttpServer::LocalHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  // The port stays zero, which lets the system pick a free one; getsockname then reads it back for
  // url().
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("cannot listen on loopback");
  port_ = ntohs(addr.sin_port);
  // Started last, since the thread uses the listening socket at once.
  thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  // The thread must have ended before the socket is closed, or it could poll a closed descriptor.
  stop_ = true;
  thread_.join();
  ::close(listener_);
}

void LocalHttpServer::route(const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(route);
}

std::string LocalHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LocalHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LocalHttpServer::serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // Waits at most 50 ms, so a stop request is noticed even when no client connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    answer(client);
    ::close(client);
  }
}

namespace {

bool send_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    // May take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that hung up
    // into an error instead of a signal that would end the test process.
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void LocalHttpServer::answer(int client) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<size_t>(n));
  }
  auto first_space = request.find(' ');
  // From "GET /a?b=1 HTTP/1.1" this takes "/a?b=1".
  std::string target = request.substr(first_space + 1, request.find(' ', first_space + 1) - first_space - 1);
  Route route{404, "", "text/plain"};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(target);
    auto found = routes_.find(target.substr(0, target.find('?')));
    // Copies the route, so the lock is not held during a slow or stalled send.
    if (found != routes_.end()) route = found->second;
  }
  std::string head = "HTTP/1.1 " + std::to_string(route.status) + " X\r\nContent-Type: " + route.content_type +
                     "\r\nConnection: close\r\n";
  // Without a length, the client learns the end of the body from the closed connection.
  if (route.send_length) head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
  head += "\r\n";
  if (!send_all(client, head.data(), head.size())) return;
  // A stall shortens only what is sent; the announced length stays that of the whole body.
  size_t count = route.stall_after ? std::min(*route.stall_after, route.body.size()) : route.body.size();
  // Large bodies go out in pieces so that a client sees progress.
  for (size_t at = 0; at < count; at += 65536)
    if (!send_all(client, route.body.data() + at, std::min<size_t>(65536, count - at))) return;
  if (route.stall_after) {
    // Hold the connection until the client gives up or the server stops.
    while (!stop_) {
      pollfd p{client, POLLIN, 0};
      // A result of zero or less means that the client has closed or failed; bytes it still sends
      // are ignored.
      if (::poll(&p, 1, 50) > 0 && ::recv(client, buffer, sizeof buffer, 0) <= 0) break;
    }
  }
}

}  // namespace test
