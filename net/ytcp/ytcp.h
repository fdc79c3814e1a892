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

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"
#include "os/ytime/std_time.h"

namespace ytcp {

// Deadlines are ytime::StdTime values; the zero time means none.

inline const ytime::Duration kDefaultDialTimeout{30 * ytime::Second};
// How long idle pooled connections stay in their pool.
inline const ytime::Duration kPoolIdleLife{10 * ytime::Second};

// Further attempts after a failed write or read. The operations lower the
// Count of the record they are given; a zero Interval becomes 100
// milliseconds at the first further attempt.
struct Retry {
  rt::Int Count = 0;
  ytime::Duration Interval{0};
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
  rt::error SetReadDeadline(const ytime::StdTime& t);
  rt::error SetWriteDeadline(const ytime::StdTime& t);

  // ---- Deadlines, recorded ----
  rt::error SetDeadline(const ytime::StdTime& t);
  rt::error SetDeadlineRecv(const ytime::StdTime& t);
  rt::error SetDeadlineSend(const ytime::StdTime& t);
  // How long Recv of all available data waits for more after a full
  // buffer; 1 millisecond at first.
  void SetBufferWaitRecv(ytime::Duration d) { buffer_wait_recv_ = d; }

  // ---- Raw data ----
  // Writes all of data, retrying failed writes with the unwritten rest. A
  // peer that has gone ends it at once with the platform's error; other
  // failures come wrapped in "Write data failed".
  rt::error Send(std::string_view data, Retry* retry = nullptr);
  // length > 0: exactly length bytes, in a buffer that grows as they
  // arrive (so a length announced by a peer costs only what it sends); 0:
  // what one read gives (at most 128 bytes); < 0: all data that arrives
  // without a pause of the buffer wait.
  // The bytes read come back with the error that stopped the reading.
  rt::Result<rt::Bytes> Recv(rt::Int length, Retry* retry = nullptr);
  // Up to a line feed, which is dropped (a carriage return before it stays).
  rt::Result<rt::Bytes> RecvLine(Retry* retry = nullptr);
  // Up to and with the terminator; all bytes but its last compare without
  // letter case. An empty terminator reads until an error.
  rt::Result<rt::Bytes> RecvTill(std::string_view terminator, Retry* retry = nullptr);
  // Send, then Recv with the same retry record.
  rt::Result<rt::Bytes> SendRecv(std::string_view data, rt::Int length, Retry* retry = nullptr);

  rt::error SendWithTimeout(std::string_view data, ytime::Duration timeout, Retry* retry = nullptr);
  rt::Result<rt::Bytes> RecvWithTimeout(rt::Int length, ytime::Duration timeout, Retry* retry = nullptr);
  rt::Result<rt::Bytes> SendRecvWithTimeout(std::string_view data, rt::Int length, ytime::Duration timeout,
                                            Retry* retry = nullptr);

  // ---- Packages ----
  // The header and the data, written at once. Data longer than the
  // option's limit is refused before anything is written.
  rt::error SendPkg(std::string_view data, const PkgOption& option = {});
  // One package; a header announcing more than the limit fails before the
  // data is read.
  rt::Result<rt::Bytes> RecvPkg(const PkgOption& option = {});
  rt::Result<rt::Bytes> SendRecvPkg(std::string_view data, const PkgOption& option = {});

  rt::error SendPkgWithTimeout(std::string_view data, ytime::Duration timeout, const PkgOption& option = {});
  rt::Result<rt::Bytes> RecvPkgWithTimeout(ytime::Duration timeout, const PkgOption& option = {});
  rt::Result<rt::Bytes> SendRecvPkgWithTimeout(std::string_view data, ytime::Duration timeout,
                                               const PkgOption& option = {});

  // Whether the peer has closed the connection or sent data nobody asked
  // for: an idle connection in that state cannot serve a new exchange.
  bool IsStale();

 private:
  rt::error WaitReady(short events, const ytime::StdTime& deadline, const char* op);
  rt::error OpFailure(const char* op, rt::error cause) const;
  rt::Result<std::size_t> ReadSocket(std::uint8_t* p, std::size_t n);
  rt::Result<std::size_t> ReadBuffered(std::uint8_t* p, std::size_t n);
  // Exactly n bytes into p through the buffer, with retries.
  rt::Result<std::size_t> RecvExact(std::uint8_t* p, std::size_t n, Retry* retry);
  rt::Result<rt::Bytes> RecvLength(std::size_t length, Retry* retry);
  rt::Result<rt::Bytes> RecvAvailable(rt::Int length, Retry* retry);
  template <class Op>
  auto WithRecvTimeout(ytime::Duration timeout, Op op) -> decltype(op());

  int fd_;
  std::string local_;
  std::string remote_;
  ytime::StdTime read_deadline_;
  ytime::StdTime write_deadline_;
  ytime::StdTime deadline_recv_;
  ytime::StdTime deadline_send_;
  ytime::Duration buffer_wait_recv_{ytime::Millisecond};
  std::unique_ptr<std::uint8_t[]> buf_;
  std::size_t buf_r_ = 0;
  std::size_t buf_w_ = 0;
};

// Dials TCP to address ("host:port") with the time-out. The dial error
// wrapped with the network, the address and the time-out.
rt::Result<rt::Ptr<Conn>> NewConn(std::string_view address, ytime::Duration timeout = kDefaultDialTimeout);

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

  PoolConn(rt::Ptr<Conn> conn, std::shared_ptr<detail::AddressPool> pool, Status status);
  ~PoolConn();
  PoolConn(const PoolConn&) = delete;
  PoolConn& operator=(const PoolConn&) = delete;

  Status status() const { return status_; }
  // The current connection; nil after Close.
  const rt::Ptr<Conn>& conn() const { return conn_; }

  rt::error Send(std::string_view data, Retry* retry = nullptr);
  rt::Result<rt::Bytes> Recv(rt::Int length, Retry* retry = nullptr);
  rt::Result<rt::Bytes> RecvLine(Retry* retry = nullptr);
  rt::Result<rt::Bytes> RecvTill(std::string_view terminator, Retry* retry = nullptr);
  rt::Result<rt::Bytes> SendRecv(std::string_view data, rt::Int length, Retry* retry = nullptr);
  rt::error SendWithTimeout(std::string_view data, ytime::Duration timeout, Retry* retry = nullptr);
  rt::Result<rt::Bytes> RecvWithTimeout(rt::Int length, ytime::Duration timeout, Retry* retry = nullptr);
  rt::Result<rt::Bytes> SendRecvWithTimeout(std::string_view data, rt::Int length, ytime::Duration timeout,
                                            Retry* retry = nullptr);
  rt::error SendPkg(std::string_view data, const PkgOption& option = {});
  rt::Result<rt::Bytes> RecvPkg(const PkgOption& option = {});
  rt::Result<rt::Bytes> SendRecvPkg(std::string_view data, const PkgOption& option = {});
  rt::error SendPkgWithTimeout(std::string_view data, ytime::Duration timeout, const PkgOption& option = {});
  rt::Result<rt::Bytes> RecvPkgWithTimeout(ytime::Duration timeout, const PkgOption& option = {});
  rt::Result<rt::Bytes> SendRecvPkgWithTimeout(std::string_view data, ytime::Duration timeout,
                                               const PkgOption& option = {});
  rt::error SetDeadline(const ytime::StdTime& t);
  rt::error SetDeadlineRecv(const ytime::StdTime& t);
  rt::error SetDeadlineSend(const ytime::StdTime& t);
  void SetBufferWaitRecv(ytime::Duration d);

  rt::error Close();

 private:
  // Runs op on the current connection and records its outcome.
  template <class Op>
  auto Track(Op op) -> decltype(op(std::declval<Conn&>()));
  // Runs a send; when it fails on a connection that came idle from the
  // pool, replaces the connection and sends once more.
  template <class Op>
  auto TrackSend(Op op) -> decltype(op(std::declval<Conn&>()));

  rt::Ptr<Conn> conn_;
  std::shared_ptr<detail::AddressPool> pool_;
  Status status_;
};

// A connection from the pool of address: an idle one (status kIdle) or a
// new one (kOk). The pool is made at the first call for the address, with
// that call's dial time-out.
rt::Result<rt::Ptr<PoolConn>> NewPoolConn(std::string_view address,
                                         ytime::Duration timeout = kDefaultDialTimeout);

}  // namespace ytcp
