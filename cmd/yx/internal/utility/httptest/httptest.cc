/*
 * Serves prepared HTTP answers on the loopback address from one background thread, so connections
 * are handled one after another. Serve waits on the listener and a stop pipe; for each connection
 * Answer reads the request head, records it, copies the matching route and writes the reply. The
 * mutex guards the routes and the request list, which the test's thread and the serving thread
 * share.
 */
#include "cmd/yx/internal/utility/httptest/httptest.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace httptest {
namespace {

void SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a closed connection into an error return; without it SIGPIPE could end
    // the test process. One call may send only part of the data, hence the loop.
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return;  // the client went away
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The request head, up to the blank line.
std::string ReadHead(int fd) {
  std::string head;
  char buf[4096];
  // Searches the whole head each time because the blank line may be split between two reads.
  while (head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    head.append(buf, static_cast<std::size_t>(n));
  }
  return head;
}

}  // namespace

Server::Server() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The port stays 0, so the system picks a free one, which getsockname reads back.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
      ::pipe2(stop_, O_CLOEXEC) != 0) {
    throw std::runtime_error("the loopback HTTP server could not listen");
  }
  port_ = ntohs(addr.sin_port);
  // Started last, since Serve uses the listener and the pipe at once.
  thread_ = std::thread([this] { Serve(); });
}

// The byte wakes the poll; joining before closing keeps the thread from using closed descriptors.
// An answer in progress finishes first.
Server::~Server() {
  (void)::write(stop_[1], "x", 1);
  thread_.join();
  ::close(listener_);
  ::close(stop_[0]);
  ::close(stop_[1]);
}

void Server::Handle(const std::string& path, Route route) {
  std::lock_guard lock(mu_);
  routes_[path] = std::move(route);
}

std::string Server::URL(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> Server::Requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

void Server::Serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // Tested before the listener, so connections still waiting do not delay the shutdown.
    if (fds[1].revents != 0) return;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Answer(fd);
    ::close(fd);
  }
}

void Server::Answer(int fd) {
  const std::string head = ReadHead(fd);
  const std::size_t sp1 = head.find(' ');
  const std::size_t sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
  // "GET /yx HTTP/1.1" splits into "GET" and "/yx"; a head without two spaces is dropped
  // unrecorded and unanswered.
  if (sp2 == std::string::npos) return;
  const std::string method = head.substr(0, sp1);
  const std::string path = head.substr(sp1 + 1, sp2 - sp1 - 1);
  Route route{.status = 404, .body = "no route\n"};
  {
    // The route is copied so that the lock is not held during slow sends. Recording comes before
    // the reply, so a client that has its answer finds its request listed.
    std::lock_guard lock(mu_);
    requests_.push_back(method + " " + path);
    if (auto it = routes_.find(path); it != routes_.end()) route = it->second;
  }
  std::string out = "HTTP/1.1 " + std::to_string(route.status) + " Status\r\nConnection: close\r\n";
  if (!route.no_length) {
    const std::int64_t length = method == "HEAD" && route.head_length ? *route.head_length
                                                                      : static_cast<std::int64_t>(route.body.size());
    out += "Content-Length: " + std::to_string(length) + "\r\n";
  }
  if (!route.location.empty()) out += "Location: " + route.location + "\r\n";
  out += "\r\n";
  SendAll(fd, out);
  if (method != "GET") return;
  // With piece 4, a body of 10 bytes goes out as 4, 4 and 2. An empty body makes the step 0, but
  // the loop then never runs.
  const std::size_t piece = route.piece == 0 ? route.body.size() : route.piece;
  for (std::size_t at = 0; at < route.body.size(); at += piece) {
    SendAll(fd, std::string_view(route.body).substr(at, piece));
    if (route.pause.count() > 0) std::this_thread::sleep_for(route.pause);
  }
}

}  // namespace httptest
