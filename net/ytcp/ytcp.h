// TCP connections with deadlines, retries and a buffered reader, and
// "packages": blocks of data framed by a big-endian length header of one to
// four bytes. Connections to one address can be pooled, so a healthy
// connection is used again and a broken one replaced.
//
//   auto [conn, err] = ytcp::NewPoolConn("127.0.0.1:8000");
//   auto [reply, err2] = conn->SendRecvPkg("ping");
//   err = conn->Close();  // back to the pool when the exchange succeeded
//
// Writes never raise SIGPIPE: a peer that has gone makes the write fail.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "internal/rt/error.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"

namespace ytcp {

using Time = std::chrono::system_clock::time_point;  // Time{}: no deadline
using Duration = std::chrono::nanoseconds;

inline constexpr Duration kDefaultDialTimeout = std::chrono::seconds(30);
// How long idle pooled connections stay in their pool.
inline constexpr Duration kPoolIdleLife = std::chrono::seconds(10);

// Further attempts after a failed write or read. The operations lower the
// Count of the record they are given; a zero Interval becomes 100
// milliseconds at the first further attempt.
struct Retry {
  rt::Int Count = 0;
  Duration Interval{0};
};

// The framing of packages. HeaderSize 0 means 2; MaxDataSize 0 means the
// largest length the header holds (255, 65535, 16777215 or 2147483647).
struct PkgOption {
  rt::Int HeaderSize = 0;
  rt::Int MaxDataSize = 0;
  ytcp::Retry Retry;  // for each step of sending and receiving a package
};

// ---- Errors ----

// The end of the stream: the peer closed the connection.
const rt::error& ErrEOF();
// Whether err, or an error it wraps, is the end of the stream.
bool IsEOF(const rt::error& err);
// Whether err, or an error it wraps, is a deadline that passed.
bool IsTimeout(const rt::error& err);

// ---- One connection ----

// A TCP connection, used by one task at a time. Every receive reads through
// a buffer of 4096 bytes. A deadline bounds the waiting: an operation that
// finds its data (or room to write) at once goes ahead, one that would have
// to wait past the deadline fails with a time-out.
class Conn {
 public:
  // Takes over a connected socket.
  explicit Conn(int fd);
  ~Conn();
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;

  // ---- The connection itself ----
  // Up to buf.size() bytes straight from the socket (not through the
  // buffer); the end of the stream is ErrEOF().
  rt::Result<rt::Int> Read(std::span<std::uint8_t> buf);
  // All of data, or the count written before the error.
  rt::Result<rt::Int> Write(std::string_view data);
  rt::error Close();
  bool IsClosed() const { return fd_ < 0; }
  const std::string& LocalAddr() const { return local_; }
  const std::string& RemoteAddr() const { return remote_; }
  // The socket's own deadlines, unrecorded.
  rt::error SetReadDeadline(Time t);
  rt::error SetWriteDeadline(Time t);

  // ---- Deadlines, recorded ----
  rt::error SetDeadline(Time t);
  rt::error SetDeadlineRecv(Time t);
  rt::error SetDeadlineSend(Time t);
  // How long Recv of all available data waits for more after a full
  // buffer; 1 millisecond at first.
  void SetBufferWaitRecv(Duration d) { buffer_wait_recv_ = d; }

  // ---- Raw data ----
  // Writes all of data, retrying failed writes with the unwritten rest. A
  // peer that has gone ends it at once with the platform's error; other
  // failures come wrapped in "Write data failed".
  rt::error Send(std::string_view data, Retry* retry = nullptr);
  // length > 0: exactly length bytes; 0: what one read gives (at most 128
  // bytes); < 0: all data that arrives without a pause of the buffer wait.
  // The bytes read come back with the error that stopped the reading.
  rt::Result<rt::Bytes> Recv(rt::Int length, Retry* retry = nullptr);
  // Up to a line feed, which is dropped (a carriage return before it stays).
  rt::Result<rt::Bytes> RecvLine(Retry* retry = nullptr);
  // Up to and with the terminator; all bytes but its last compare without
  // letter case. An empty terminator reads until an error.
  rt::Result<rt::Bytes> RecvTill(std::string_view terminator, Retry* retry = nullptr);
  // Send, then Recv with the same retry record.
  rt::Result<rt::Bytes> SendRecv(std::string_view data, rt::Int length, Retry* retry = nullptr);

  rt::error SendWithTimeout(std::string_view data, Duration timeout, Retry* retry = nullptr);
  rt::Result<rt::Bytes> RecvWithTimeout(rt::Int length, Duration timeout, Retry* retry = nullptr);
  rt::Result<rt::Bytes> SendRecvWithTimeout(std::string_view data, rt::Int length, Duration timeout,
                                            Retry* retry = nullptr);

  // ---- Packages ----
  // The header and the data, written at once. Data longer than the
  // option's limit is refused before anything is written.
  rt::error SendPkg(std::string_view data, const PkgOption& option = {});
  // One package; a header announcing more than the limit fails before the
  // data is read.
  rt::Result<rt::Bytes> RecvPkg(const PkgOption& option = {});
  rt::Result<rt::Bytes> SendRecvPkg(std::string_view data, const PkgOption& option = {});

  rt::error SendPkgWithTimeout(std::string_view data, Duration timeout, const PkgOption& option = {});
  rt::Result<rt::Bytes> RecvPkgWithTimeout(Duration timeout, const PkgOption& option = {});
  rt::Result<rt::Bytes> SendRecvPkgWithTimeout(std::string_view data, Duration timeout,
                                               const PkgOption& option = {});

  // Whether the peer has closed the connection or sent data nobody asked
  // for: an idle connection in that state cannot serve a new exchange.
  bool IsStale();

 private:
  rt::error WaitReady(short events, Time deadline, const char* op);
  rt::error OpFailure(const char* op, rt::error cause) const;
  rt::Result<std::size_t> ReadSocket(std::uint8_t* p, std::size_t n);
  rt::Result<std::size_t> ReadBuffered(std::uint8_t* p, std::size_t n);
  // Exactly n bytes into p through the buffer, with retries.
  rt::Result<std::size_t> RecvExact(std::uint8_t* p, std::size_t n, Retry* retry);
  rt::Result<rt::Bytes> RecvAvailable(rt::Int length, Retry* retry);
  template <class Op>
  auto WithRecvTimeout(Duration timeout, Op op) -> decltype(op());

  int fd_;
  std::string local_;
  std::string remote_;
  Time read_deadline_{};
  Time write_deadline_{};
  Time deadline_recv_{};
  Time deadline_send_{};
  Duration buffer_wait_recv_ = std::chrono::milliseconds(1);
  std::unique_ptr<std::uint8_t[]> buf_;
  std::size_t buf_r_ = 0;
  std::size_t buf_w_ = 0;
};

// Dials TCP to address ("host:port") with the time-out. The dial error
// wrapped with the network, the address and the time-out.
rt::Result<std::unique_ptr<Conn>> NewConn(std::string_view address, Duration timeout = kDefaultDialTimeout);

// ---- Pooled connections ----

namespace detail {
class AddressPool;
}

// A connection of an address's pool. Operations run on the current
// connection and record whether they succeeded; a send that fails on a
// connection taken idle from the pool is tried once more on a fresh one.
// Close (or destruction) puts a connection whose last operation succeeded
// back into the pool and closes any other.
class PoolConn {
 public:
  enum Status { kIdle = 0, kOk = 1, kFailed = 2 };

  PoolConn(std::unique_ptr<Conn> conn, std::shared_ptr<detail::AddressPool> pool, Status status);
  ~PoolConn();
  PoolConn(const PoolConn&) = delete;
  PoolConn& operator=(const PoolConn&) = delete;

  Status status() const { return status_; }
  // The current connection; null after Close.
  Conn* conn() const { return conn_.get(); }

  rt::error Send(std::string_view data, Retry* retry = nullptr);
  rt::Result<rt::Bytes> Recv(rt::Int length, Retry* retry = nullptr);
  rt::Result<rt::Bytes> RecvLine(Retry* retry = nullptr);
  rt::Result<rt::Bytes> RecvTill(std::string_view terminator, Retry* retry = nullptr);
  rt::Result<rt::Bytes> SendRecv(std::string_view data, rt::Int length, Retry* retry = nullptr);
  rt::error SendWithTimeout(std::string_view data, Duration timeout, Retry* retry = nullptr);
  rt::Result<rt::Bytes> RecvWithTimeout(rt::Int length, Duration timeout, Retry* retry = nullptr);
  rt::Result<rt::Bytes> SendRecvWithTimeout(std::string_view data, rt::Int length, Duration timeout,
                                            Retry* retry = nullptr);
  rt::error SendPkg(std::string_view data, const PkgOption& option = {});
  rt::Result<rt::Bytes> RecvPkg(const PkgOption& option = {});
  rt::Result<rt::Bytes> SendRecvPkg(std::string_view data, const PkgOption& option = {});
  rt::error SendPkgWithTimeout(std::string_view data, Duration timeout, const PkgOption& option = {});
  rt::Result<rt::Bytes> RecvPkgWithTimeout(Duration timeout, const PkgOption& option = {});
  rt::Result<rt::Bytes> SendRecvPkgWithTimeout(std::string_view data, Duration timeout,
                                               const PkgOption& option = {});
  rt::error SetDeadline(Time t);
  rt::error SetDeadlineRecv(Time t);
  rt::error SetDeadlineSend(Time t);
  void SetBufferWaitRecv(Duration d);

  rt::error Close();

 private:
  // Runs op on the current connection and records its outcome.
  template <class Op>
  auto Track(Op op) -> decltype(op(std::declval<Conn&>()));
  // Runs a send; when it fails on a connection that came idle from the
  // pool, replaces the connection and sends once more.
  template <class Op>
  auto TrackSend(Op op) -> decltype(op(std::declval<Conn&>()));

  std::unique_ptr<Conn> conn_;
  std::shared_ptr<detail::AddressPool> pool_;
  Status status_;
};

// A connection from the pool of address: an idle one (status kIdle) or a
// new one (kOk). The pool is made at the first call for the address, with
// that call's dial time-out.
rt::Result<std::unique_ptr<PoolConn>> NewPoolConn(std::string_view address, Duration timeout = kDefaultDialTimeout);

}  // namespace ytcp
