// A loopback HTTP/1.1 server for tests: each path answers HEAD and GET as
// its route says (status, body, Content-Length present, absent or other
// than the body, a body sent slowly), and every request line is kept.
//
//   httptest::Server server;
//   server.Handle("/yx", {.status = 404, .body = std::string(2 << 20, 'x')});
//   utils::HTTPDownloadFileWithPercent(server.URL("/yx"), path);
//   EXPECT_EQ(server.Requests(), (std::vector<std::string>{"HEAD /yx", "GET /yx"}));
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httptest {

struct Route {
  int status = 200;
  std::string body;
  // Content-Length of the HEAD answer: the body's size unless given; none
  // at all with no_length.
  std::optional<std::int64_t> head_length;
  bool no_length = false;
  // A Location header, for a redirect.
  std::string location;
  // The GET body goes out in pieces of this size with a pause after each.
  std::size_t piece = 0;
  std::chrono::milliseconds pause{0};
};

class Server {
 public:
  // Listens on 127.0.0.1 at a free port and serves on a thread of its own.
  Server();
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  void Handle(const std::string& path, Route route);
  // "http://127.0.0.1:<port><path>".
  std::string URL(std::string_view path) const;
  // "METHOD /path" of each request so far, in order.
  std::vector<std::string> Requests() const;

 private:
  void Serve();
  void Answer(int fd);

  int listener_ = -1;
  int stop_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mu_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace httptest
