// The connection's socket: a non-blocking descriptor whose waits are bounded
// by the deadlines, dialling, and the socket's own operations.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "net/ytcp/net_error.h"
#include "net/ytcp/ytcp.h"
#include "os/ytime/std_time.h"

namespace ytcp {
namespace {

constexpr std::size_t kReaderSize = 4096;

// "host:port" of a socket address; IPv6 hosts in brackets.
std::string AddressText(const sockaddr_storage& sa) {
  char host[INET6_ADDRSTRLEN] = {};
  unsigned port = 0;
  if (sa.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(sa);
    ::inet_ntop(AF_INET6, &a.sin6_addr, host, sizeof host);
    port = ntohs(a.sin6_port);
    return "[" + std::string(host) + "]:" + std::to_string(port);
  }
  const auto& a = reinterpret_cast<const sockaddr_in&>(sa);
  ::inet_ntop(AF_INET, &a.sin_addr, host, sizeof host);
  port = ntohs(a.sin_port);
  return std::string(host) + ":" + std::to_string(port);
}

template <class Get>
std::string EndpointText(int fd, Get get) {
  sockaddr_storage sa{};
  socklen_t len = sizeof sa;
  // A failed lookup gives empty text, so making a Conn does not fail on it.
  if (get(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return "";
  return AddressText(sa);
}

// The time a deadline leaves, or null for none.
bool Remaining(Time deadline, timespec& out) {
  // Returns whether time is left and puts it in out: 1.5 s give 1 s and 500000000 ns. At or past
  // the deadline out is zero and the result is false.
  const auto left = deadline - std::chrono::system_clock::now();
  if (left <= Duration::zero()) {
    out = {0, 0};
  } else {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    out = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  }
  return left > Duration::zero();
}

// Waits until fd is ready for events or the deadline (Time{}: none) passes.
rt::error Await(int fd, short events, Time deadline) {
  pollfd p{fd, events, 0};
  for (;;) {
    timespec left{};
    const bool bounded = deadline != Time{};
    // The time left is worked out anew on each pass, so signals that interrupt the poll do not
    // stretch the wait. A passed deadline fails without polling.
    if (bounded && !Remaining(deadline, left)) return detail::ErrDeadlineExceeded();
    const int n = ::ppoll(&p, 1, bounded ? &left : nullptr, nullptr);
    // Any event counts, errors and hang-ups included; the caller's next socket call finds out
    // which.
    if (n > 0) return nullptr;
    if (n == 0) return detail::ErrDeadlineExceeded();
    if (errno != EINTR) return detail::SyscallError("poll", errno);
  }
}

// One connected socket to addr within the deadline, or the error.
rt::Result<int> Connect(const addrinfo& ai, Time deadline) {
  // Non-blocking, so that connect, recv and send return at once and the waiting is left to Await
  // with its deadline.
  const int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
  if (fd < 0) return {-1, detail::SyscallError("socket", errno)};
  int rc;
  do {
    rc = ::connect(fd, ai.ai_addr, ai.ai_addrlen);
  } while (rc != 0 && errno == EINTR);
  rt::error err;
  if (rc != 0 && errno != EINPROGRESS) {
    err = detail::SyscallError("connect", errno);
  } else if (rc != 0) {
    // The connection is under way. The socket turns writable when it succeeds and also when it
    // fails, so SO_ERROR has to tell the two apart.
    err = Await(fd, POLLOUT, deadline);
    int so_error = 0;
    socklen_t len = sizeof so_error;
    if (!err && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len) == 0 && so_error != 0) {
      err = detail::SyscallError("connect", so_error);
    }
  }
  if (err) {
    ::close(fd);
    return {-1, err};
  }
  // Turns off Nagle's algorithm, so small writes go out without waiting for earlier ones to be
  // acknowledged.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return {fd, nullptr};
}

rt::Result<int> Dial(std::string_view address, Duration timeout) {
  // The last colon splits the address, so "[::1]:80" gives "[::1]" and "80"; the brackets come off
  // below.
  const auto colon = address.rfind(':');
  if (colon == std::string_view::npos) {
    return {-1, std::make_shared<detail::OpError>("dial", "", std::string(address),
                                                  rt::NewError("missing port in address"))};
  }
  std::string host(address.substr(0, colon));
  const std::string port(address.substr(colon + 1));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  // An empty host, as in ":80", is passed as null, which getaddrinfo resolves to the loopback
  // address.
  const int gai = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &list);
  if (gai != 0) {
    return {-1, std::make_shared<detail::OpError>("dial", "", std::string(address),
                                                  rt::NewError("lookup " + host + ": " + ::gai_strerror(gai)))};
  }
  // The deadline starts after the lookup and is shared by all the addresses tried, so a slow first
  // one leaves less time for the rest.
  const Time deadline = std::chrono::system_clock::now() + timeout;
  rt::Result<int> out{-1, nullptr};
  for (const addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    out = Connect(*ai, deadline);
    // The first address that connects wins; if none does, the last error is reported.
    if (!out.err) break;
  }
  ::freeaddrinfo(list);
  if (out.err) out.err = std::make_shared<detail::OpError>("dial", "", std::string(address), out.err);
  return out;
}

}  // namespace

// Takes over fd, which the destructor closes. The endpoint texts are read now, so errors after
// Close can still name both ends. Deadlines work only on a non-blocking fd, because the waits
// start when a call would block.
Conn::Conn(int fd)
    : fd_(fd),
      local_(EndpointText(fd, ::getsockname)),
      remote_(EndpointText(fd, ::getpeername)),
      buf_(new std::uint8_t[kReaderSize]) {
  platform::PrepareProcess();
}

Conn::~Conn() {
  if (fd_ >= 0) ::close(fd_);
}

rt::error Conn::Close() {
  if (fd_ < 0) return OpFailure("close", detail::ErrClosed());
  const int rc = ::close(fd_);
  // Cleared even if close failed, so neither a second Close nor the destructor closes a number
  // that may by then belong to another descriptor.
  fd_ = -1;
  return rc == 0 ? nullptr : OpFailure("close", detail::SyscallError("close", errno));
}

rt::error Conn::OpFailure(const char* op, rt::error cause) const {
  return std::make_shared<detail::OpError>(op, local_, remote_, std::move(cause));
}

rt::error Conn::SetReadDeadline(Time t) {
  if (fd_ < 0) return OpFailure("set", detail::ErrClosed());
  read_deadline_ = t;
  return nullptr;
}

rt::error Conn::SetWriteDeadline(Time t) {
  if (fd_ < 0) return OpFailure("set", detail::ErrClosed());
  write_deadline_ = t;
  return nullptr;
}

namespace {
// A deadline as Go prints a time ("2006-01-02 15:04:05.999999999 +0000 UTC").
std::string DeadlineText(Time t) {
  // For example, 1500000000 ns after the epoch split into 1 s and 500000000 ns.
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  return ytime::Unix(ns / 1000000000, ns % 1000000000).String();
}
}  // namespace

rt::error Conn::SetDeadline(Time t) {
  rt::error err = SetReadDeadline(t);
  if (!err) err = SetWriteDeadline(t);
  if (err) return yerror::Wrapf(err, "SetDeadline for connection failed with \"%s\"", DeadlineText(t));
  // The two fields change only after both deadlines were accepted; on a closed connection they
  // keep their values.
  deadline_recv_ = t;
  deadline_send_ = t;
  return nullptr;
}

rt::error Conn::SetDeadlineRecv(Time t) {
  if (rt::error err = SetReadDeadline(t)) {
    return yerror::Wrapf(err, "SetDeadlineRecv for connection failed with \"%s\"", DeadlineText(t));
  }
  deadline_recv_ = t;
  return nullptr;
}

rt::error Conn::SetDeadlineSend(Time t) {
  if (rt::error err = SetWriteDeadline(t)) {
    return yerror::Wrapf(err, "SetDeadlineSend for connection failed with \"%s\"", DeadlineText(t));
  }
  deadline_send_ = t;
  return nullptr;
}

rt::error Conn::WaitReady(short events, Time deadline, const char* op) {
  rt::error err = Await(fd_, events, deadline);
  return err ? OpFailure(op, std::move(err)) : nullptr;
}

rt::Result<std::size_t> Conn::ReadSocket(std::uint8_t* p, std::size_t n) {
  if (fd_ < 0) return {0, OpFailure("read", detail::ErrClosed())};
  for (;;) {
    // Tried before any wait, so data that has already arrived is returned even when the deadline
    // has passed.
    const ssize_t got = ::recv(fd_, p, n, 0);
    if (got > 0) return {static_cast<std::size_t>(got), nullptr};
    if (got == 0) return {0, ErrEOF()};
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return {0, OpFailure("read", detail::SyscallError("read", errno))};
    if (rt::error err = WaitReady(POLLIN, read_deadline_, "read")) return {0, err};
  }
}

rt::Result<std::size_t> Conn::ReadBuffered(std::uint8_t* p, std::size_t n) {
  if (buf_r_ == buf_w_) {
    // A large request goes straight into the caller's memory, which saves a copy. This is right
    // only while buf_ is empty, or newer bytes would overtake older ones.
    if (n >= kReaderSize) return ReadSocket(p, n);
    auto [got, err] = ReadSocket(buf_.get(), kReaderSize);
    if (err) return {0, err};
    buf_r_ = 0;
    buf_w_ = got;
  }
  // May be less than n: if 10 bytes arrive and 4 are asked for, 4 go out and the next call finds
  // 6.
  const std::size_t take = std::min(n, buf_w_ - buf_r_);
  std::memcpy(p, buf_.get() + buf_r_, take);
  buf_r_ += take;
  return {take, nullptr};
}

rt::Result<rt::Int> Conn::Read(std::span<std::uint8_t> buf) {
  // Goes past buf_, so bytes that ReadBuffered left there stay for its next call.
  auto [n, err] = ReadSocket(buf.data(), buf.size());
  return {static_cast<std::int64_t>(n), err};
}

rt::Result<rt::Int> Conn::Write(std::string_view data) {
  if (fd_ < 0) return {0, OpFailure("write", detail::ErrClosed())};
  std::size_t done = 0;
  while (done < data.size()) {
    // With MSG_NOSIGNAL a peer that has gone shows up as an error, not as a SIGPIPE that could end
    // the process.
    const ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    rt::error err = errno == EAGAIN || errno == EWOULDBLOCK
                        ? WaitReady(POLLOUT, write_deadline_, "write")
                        : OpFailure("write", detail::SyscallError("write", errno));
    if (err) return {static_cast<std::int64_t>(done), err};
  }
  return {static_cast<std::int64_t>(done), nullptr};
}

bool Conn::IsStale() {
  if (fd_ < 0) return true;
  // Bytes left over from an earlier exchange would be taken for the next answer, so they rule out
  // reuse too.
  if (buf_r_ != buf_w_) return true;
  std::uint8_t probe;
  ssize_t n;
  do {
    n = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  // Zero is the peer's end and one is unread data; only a call that would block shows an open,
  // quiet connection. The peek leaves the byte in place.
  return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

rt::Result<std::unique_ptr<Conn>> NewConn(std::string_view address, Duration timeout) {
  auto [fd, err] = Dial(address, timeout);
  if (err) {
    return {nullptr, yerror::Wrapf(err, "dial failed with network \"tcp\", address \"%s\", timeout \"%s\"", address,
                                   ytime::Duration{timeout.count()}.String())};
  }
  return {std::make_unique<Conn>(fd), nullptr};
}

}  // namespace ytcp
