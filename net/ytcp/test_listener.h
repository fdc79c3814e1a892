// A TCP listener on 127.0.0.1 with an ephemeral port for the tests of the
// packages that talk TCP: each accepted connection is served by the
// handler on a thread of its own.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <algorithm>
#include <vector>

namespace ytcp::testing {

class Listener {
 public:
  // handler gets the accepted socket, closed when the handler returns.
  explicit Listener(std::function<void(int fd)> handler) : handler_(std::move(handler)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 64);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~Listener() {
    stop_ = true;
    acceptor_.join();
    ::close(fd_);
    {
      // Connections still open (pooled ones, say) end for the handlers.
      std::lock_guard lock(mu_);
      for (int c : open_) ::shutdown(c, SHUT_RDWR);
    }
    for (auto& t : served_) t.join();
  }

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Connections accepted so far.
  int accepted() const { return accepted_.load(); }

 private:
  void Accept() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      ++accepted_;
      std::lock_guard lock(mu_);
      open_.push_back(c);
      served_.emplace_back([this, c] {
        handler_(c);
        std::lock_guard lock(mu_);
        ::close(c);
        std::erase(open_, c);
      });
    }
  }

  std::function<void(int)> handler_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::mutex mu_;
  std::vector<int> open_;
  std::vector<std::thread> served_;
  std::thread acceptor_;
};

// Counts what the handlers report, for the test to wait on.
class Events {
 public:
  void Add() {
    std::lock_guard lock(mu_);
    ++count_;
    cv_.notify_all();
  }
  // Whether n events came within thirty seconds: a generous bound, so
  // that a busy machine does not fail the wait.
  bool Reached(int n) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [&] { return count_ >= n; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int count_ = 0;
};

// Exactly n bytes from fd, or fewer when the peer closes.
inline std::string ReadN(int fd, std::size_t n) {
  std::string out(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::recv(fd, out.data() + got, n - got, 0);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  out.resize(got);
  return out;
}

inline void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t w = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (w <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(w));
  }
}

// Echoes what arrives until the peer closes.
inline void Echo(int fd) {
  char buf[4096];
  for (;;) {
    const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
    if (r <= 0) return;
    WriteAll(fd, std::string_view(buf, static_cast<std::size_t>(r)));
  }
}

// Echoes packages with a 2-byte header until the peer closes.
inline void EchoPackages(int fd) {
  for (;;) {
    const std::string header = ReadN(fd, 2);
    if (header.size() < 2) return;
    const std::size_t n = (static_cast<unsigned char>(header[0]) << 8) | static_cast<unsigned char>(header[1]);
    const std::string data = ReadN(fd, n);
    WriteAll(fd, header + data);
  }
}

}  // namespace ytcp::testing
