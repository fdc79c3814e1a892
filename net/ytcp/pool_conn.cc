/*
 * Wraps a connection borrowed from a pool and decides at the end whether it goes back. Sends run
 * through TrackSend and receives through Track, which record the outcome in status_, and Close
 * reads that status: kOk lets the connection return to its pool, while the other statuses have it
 * closed. After Close the handle holds no connection, and further operations fail or, for
 * SetBufferWaitRecv, do nothing.
 */
#include <type_traits>

#include "errors/yerror/yerror.h"
#include "net/ytcp/net_error.h"
#include "net/ytcp/pool.h"

namespace ytcp {
namespace {

// The two overloads let Track and TrackSend test a bare error and a result in the same way.
rt::error Failure(const rt::error& err) { return err; }
template <class T>
rt::error Failure(const rt::Result<T>& result) {
  return result.err;
}

// A failed outcome of the type R (an error, or a result without a value).
template <class R>
R Failed(rt::error err) {
  if constexpr (std::is_same_v<R, rt::error>) {
    return err;
  } else {
    return R{{}, std::move(err)};
  }
}

rt::error ClosedFailure() { return std::make_shared<detail::OpError>("use", "", "", detail::ErrClosed()); }

}  // namespace

PoolConn::PoolConn(rt::Ptr<Conn> conn, std::shared_ptr<detail::AddressPool> pool, Status status)
    : conn_(std::move(conn)), pool_(std::move(pool)), status_(status) {}

PoolConn::~PoolConn() {
  // A handle dropped without Close still gives its connection back or closes it.
  if (conn_) (void)Close();
}

template <class Op>
auto PoolConn::Track(Op op) -> decltype(op(std::declval<Conn&>())) {
  if (!conn_) return Failed<decltype(op(std::declval<Conn&>()))>(ClosedFailure());
  auto out = op(*conn_);
  status_ = Failure(out) ? kFailed : kOk;
  return out;
}

template <class Op>
auto PoolConn::TrackSend(Op op) -> decltype(op(std::declval<Conn&>())) {
  if (!conn_) return Failed<decltype(op(std::declval<Conn&>()))>(ClosedFailure());
  auto out = op(*conn_);
  // Only the first use of a pooled connection qualifies, as any tracked outcome moves status_ off
  // kIdle. The operation runs at most twice.
  if (Failure(out) && status_ == kIdle && pool_) {
    // The connection waited in the pool and may have gone stale: a fresh
    // one takes its place, and the old one is closed.
    auto [fresh, err] = pool_->Dial();
    if (err) {
      // The old connection stays in conn_, and kFailed makes Close shut it rather than pool it.
      status_ = kFailed;
      return Failed<decltype(out)>(err);
    }
    (void)conn_->Close();
    conn_ = std::move(fresh);
    // The operation runs again from the start, so all of the data goes to the new connection, even
    // if the old one took part of it.
    out = op(*conn_);
  }
  status_ = Failure(out) ? kFailed : kOk;
  return out;
}

rt::error PoolConn::Send(std::string_view data, Retry* retry) {
  return TrackSend([&](Conn& c) { return c.Send(data, retry); });
}
rt::Result<rt::Bytes> PoolConn::Recv(rt::Int length, Retry* retry) {
  // Receives go through Track without a second try: a new connection would not have the answer to
  // what was sent on the old one.
  return Track([&](Conn& c) { return c.Recv(length, retry); });
}
rt::Result<rt::Bytes> PoolConn::RecvLine(Retry* retry) {
  return Track([&](Conn& c) { return c.RecvLine(retry); });
}
rt::Result<rt::Bytes> PoolConn::RecvTill(std::string_view terminator, Retry* retry) {
  return Track([&](Conn& c) { return c.RecvTill(terminator, retry); });
}
rt::Result<rt::Bytes> PoolConn::SendRecv(std::string_view data, rt::Int length, Retry* retry) {
  // This is the tracked Send, so a stale connection can be replaced first, and the receive then
  // runs on the replacement.
  if (rt::error err = Send(data, retry)) return {nullptr, err};
  return Recv(length, retry);
}
rt::error PoolConn::SendWithTimeout(std::string_view data, ytime::Duration timeout, Retry* retry) {
  return TrackSend([&](Conn& c) { return c.SendWithTimeout(data, timeout, retry); });
}
rt::Result<rt::Bytes> PoolConn::RecvWithTimeout(rt::Int length, ytime::Duration timeout, Retry* retry) {
  return Track([&](Conn& c) { return c.RecvWithTimeout(length, timeout, retry); });
}
rt::Result<rt::Bytes> PoolConn::SendRecvWithTimeout(std::string_view data, rt::Int length, ytime::Duration timeout,
                                                    Retry* retry) {
  // The time-out covers only the receive; the send goes without it.
  if (rt::error err = Send(data, retry)) return {nullptr, err};
  return RecvWithTimeout(length, timeout, retry);
}
rt::error PoolConn::SendPkg(std::string_view data, const PkgOption& option) {
  return TrackSend([&](Conn& c) { return c.SendPkg(data, option); });
}
rt::Result<rt::Bytes> PoolConn::RecvPkg(const PkgOption& option) {
  return Track([&](Conn& c) { return c.RecvPkg(option); });
}
rt::Result<rt::Bytes> PoolConn::SendRecvPkg(std::string_view data, const PkgOption& option) {
  if (rt::error err = SendPkg(data, option)) return {nullptr, err};
  return RecvPkg(option);
}
rt::error PoolConn::SendPkgWithTimeout(std::string_view data, ytime::Duration timeout, const PkgOption& option) {
  return TrackSend([&](Conn& c) { return c.SendPkgWithTimeout(data, timeout, option); });
}
rt::Result<rt::Bytes> PoolConn::RecvPkgWithTimeout(ytime::Duration timeout, const PkgOption& option) {
  return Track([&](Conn& c) { return c.RecvPkgWithTimeout(timeout, option); });
}
rt::Result<rt::Bytes> PoolConn::SendRecvPkgWithTimeout(std::string_view data, ytime::Duration timeout,
                                                       const PkgOption& option) {
  if (rt::error err = SendPkg(data, option)) return {nullptr, err};
  return RecvPkgWithTimeout(timeout, option);
}

rt::error PoolConn::SetDeadline(const ytime::StdTime& t) {
  return conn_ ? conn_->SetDeadline(t) : ClosedFailure();
}
rt::error PoolConn::SetDeadlineRecv(const ytime::StdTime& t) {
  return conn_ ? conn_->SetDeadlineRecv(t) : ClosedFailure();
}
rt::error PoolConn::SetDeadlineSend(const ytime::StdTime& t) {
  return conn_ ? conn_->SetDeadlineSend(t) : ClosedFailure();
}
void PoolConn::SetBufferWaitRecv(ytime::Duration d) {
  if (conn_) conn_->SetBufferWaitRecv(d);
}

rt::error PoolConn::Close() {
  if (!conn_) return ClosedFailure();
  // A connection taken from the pool and never used still has kIdle, so it is closed here; a newly
  // dialled one that was never used has kOk and is pooled.
  if (status_ == kOk && pool_) {
    // The next user starts without this one's deadlines.
    if (!conn_->SetDeadline(ytime::StdTime())) {
      status_ = kIdle;
      // The pool takes over the connection, and the emptied conn_ keeps later calls and the
      // destructor from touching it.
      pool_->Put(std::move(conn_));
      return nullptr;
    }
  }
  rt::error err = conn_->Close();
  conn_ = nullptr;
  return err;
}

rt::Result<rt::Ptr<PoolConn>> NewPoolConn(std::string_view address, ytime::Duration timeout) {
  return detail::PoolOf(address, timeout)->Get();
}

}  // namespace ytcp
