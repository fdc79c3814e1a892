// Sending and receiving raw data with retries, and the forms bounded by a
// time-out.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "errors/yerror/yerror.h"
#include "internal/utils/text.h"
#include "net/ytcp/net_error.h"
#include "net/ytcp/ytcp.h"

namespace ytcp {
namespace {

// The first buffer and the growth step of RecvAvailable, and the size below which a first read
// counts as the whole message.
constexpr std::size_t kRecvChunk = 128;
// The first buffer of a receive of a given length, doubled as it fills.
constexpr std::size_t kLengthChunk = 64 * 1024;
constexpr std::int64_t kDefaultRetryInterval = 100 * ytime::Millisecond;

// Whether another attempt may follow; if so, it waits the interval first.
bool TakeRetry(Retry* retry) {
  // No retry means a single attempt. The count is used up in the caller's object: a Count of 2
  // allows three attempts in all, also across several calls that share it.
  if (retry == nullptr || retry->Count <= 0) return false;
  retry->Count = retry->Count - 1;
  if (std::int64_t{retry->Interval} == 0) retry->Interval = kDefaultRetryInterval;
  std::this_thread::sleep_for(std::chrono::nanoseconds(retry->Interval));
  return true;
}

// buffer with room for len bytes, the first kept bytes copied over.
rt::Bytes Grown(const rt::Bytes& buffer, std::size_t kept, std::size_t len) {
  rt::Bytes bigger = rt::Bytes::Make(len);
  std::memcpy(bigger.data(), buffer.data(), kept);
  return bigger;
}

// Whether a write failed because the peer has gone: no attempt on this
// connection can succeed.
bool PeerGone(const rt::error& err) {
  const int number = detail::ErrorNumber(err);
  return number == EPIPE || number == ECONNRESET;
}

}  // namespace

// Writes data, and after a failure goes on with the part not yet sent for as long as the retry
// allows.
rt::error Conn::Send(std::string_view data, Retry* retry) {
  for (;;) {
    auto [n, err] = Write(data);
    if (!err) return nullptr;
    // These failures are final for the connection, so they are returned unwrapped and use up no
    // attempt.
    if (IsEOF(err) || PeerGone(err) || IsClosed()) return err;
    // Drops what was written before the failure, so it is not sent twice: if 4 of 10 bytes went
    // out, the next attempt sends the last 6.
    data.remove_prefix(static_cast<std::size_t>(static_cast<std::int64_t>(n)));
    if (!TakeRetry(retry)) return yerror::Wrap(err, "Write data failed");
  }
}

// Fills p with n bytes unless an error ends it. The count is returned with the error too, so
// callers can keep the partial data.
rt::Result<std::size_t> Conn::RecvExact(std::uint8_t* p, std::size_t n, Retry* retry) {
  std::size_t pos = 0;
  while (pos < n) {
    auto [got, err] = ReadBuffered(p + pos, n - pos);
    pos += got;
    // A short read without an error just reads on and uses up no attempt.
    if (!err) continue;
    if (IsEOF(err) || !TakeRetry(retry)) return {pos, err};
  }
  return {pos, nullptr};
}

// Receives without a known length. Zero returns after the first successful read. A negative length
// returns at once if that read gave under 128 bytes, and otherwise reads until nothing arrives
// within buffer_wait_recv_. For example, 128 bytes and then 50 make pos 178, and the next read's
// time-out ends the call with 178 bytes and no error.
rt::Result<rt::Bytes> Conn::RecvAvailable(rt::Int length, Retry* retry) {
  rt::Bytes buffer = rt::Bytes::Make(kRecvChunk);
  std::size_t pos = 0;
  bool waiting = false;  // for more data after a full buffer
  rt::error err;
  for (;;) {
    if (length < 0 && pos > 0) {
      // Set again before each further read, so the wait counts from the latest data and not from
      // the start.
      if (rt::error e = SetReadDeadline(ytime::StdTime::Now().Add(buffer_wait_recv_))) {
        return {nullptr, yerror::Wrap(e, "SetReadDeadline for connection failed")};
      }
      waiting = true;
    }
    // Keeps room for at least one byte, so a read is never asked for zero bytes.
    if (pos == buffer.Len()) buffer = Grown(buffer, pos, buffer.Len() + kRecvChunk);
    auto [got, read_err] = ReadBuffered(buffer.data() + pos, buffer.Len() - pos);
    pos += got;
    if (!read_err) {
      if (length == 0 || (pos < kRecvChunk && !waiting)) break;
      continue;
    }
    // Here a time-out means the peer has nothing more for now, which is a normal end. It must be
    // tested before TakeRetry, which would spend an attempt on it.
    if (waiting && IsTimeout(read_err)) break;
    if (IsEOF(read_err) || !TakeRetry(retry)) {
      err = read_err;
      break;
    }
  }
  if (waiting) {
    // Puts the longer-lasting deadline back; otherwise the short one would cut off later receives.
    if (rt::error e = SetReadDeadline(deadline_recv_)) {
      return {nullptr, yerror::Wrap(e, "SetReadDeadline for connection failed")};
    }
  }
  return {buffer.Sub(0, pos), err};
}

// The buffer grows only as data arrives, so a large length does not claim its memory up front: for
// 150000 bytes it is 65536, then 131072, then 150000.
rt::Result<rt::Bytes> Conn::RecvLength(std::size_t length, Retry* retry) {
  rt::Bytes buffer = rt::Bytes::Make(std::min(length, kLengthChunk));
  std::size_t pos = 0;
  for (;;) {
    auto [n, err] = RecvExact(buffer.data() + pos, buffer.Len() - pos, retry);
    pos += n;
    if (err || pos == length) return {buffer.Sub(0, pos), err};
    buffer = Grown(buffer, pos, std::min(length, 2 * buffer.Len()));
  }
}

rt::Result<rt::Bytes> Conn::Recv(rt::Int length, Retry* retry) {
  if (length <= 0) return RecvAvailable(length, retry);
  return RecvLength(static_cast<std::size_t>(static_cast<std::int64_t>(length)), retry);
}

// Reads byte by byte, so nothing after the newline is consumed. The newline is dropped but a "\r"
// before it stays. On an error the partial line is returned with it.
rt::Result<rt::Bytes> Conn::RecvLine(Retry* retry) {
  rt::Bytes out = rt::Bytes::Make(0, 64);
  for (;;) {
    std::uint8_t b;
    auto [n, err] = RecvExact(&b, 1, retry);
    if (err) return {out, err};
    if (b == '\n') return {out, nullptr};
    out.Append(b);
  }
}

// Like RecvLine, but the result includes the terminator.
rt::Result<rt::Bytes> Conn::RecvTill(std::string_view terminator, Retry* retry) {
  rt::Bytes out = rt::Bytes::Make(0, 64);
  for (;;) {
    std::uint8_t b;
    auto [n, err] = RecvExact(&b, 1, retry);
    if (err) return {out, err};
    out.Append(b);
    // The last byte must match exactly and is tested first, so the longer comparison runs seldom.
    // An empty terminator never matches, and back() must not be called on it.
    if (terminator.empty() || b != static_cast<std::uint8_t>(terminator.back())) continue;
    const std::size_t head = terminator.size() - 1;
    const std::string_view got = rt::View(out);
    // The size test keeps the offset from wrapping below zero. With 10 bytes received and a
    // terminator of 4, bytes 6 to 8 are compared here.
    if (got.size() > head && utils::EqualFold(got.substr(got.size() - 1 - head, head), terminator.substr(0, head))) {
      return {out, nullptr};
    }
  }
}

// Both halves share the retry, so attempts spent on sending are gone for receiving.
rt::Result<rt::Bytes> Conn::SendRecv(std::string_view data, rt::Int length, Retry* retry) {
  if (rt::error err = Send(data, retry)) return {nullptr, err};
  return Recv(length, retry);
}

template <class Op>
auto Conn::WithRecvTimeout(ytime::Duration timeout, Op op) -> decltype(op()) {
  // One fixed point in time bounds the whole operation, with its retries and their waits between
  // reads.
  if (rt::error err = SetDeadlineRecv(ytime::StdTime::Now().Add(timeout))) return {nullptr, err};
  auto out = op();
  (void)SetDeadlineRecv(ytime::StdTime());
  // The zero time set above replaces any receive deadline the caller had set before, whether op
  // succeeded or not.
  return out;
}

// The sending counterpart of WithRecvTimeout: one deadline covers all attempts and is replaced by
// the zero time afterwards.
rt::error Conn::SendWithTimeout(std::string_view data, ytime::Duration timeout, Retry* retry) {
  if (rt::error err = SetDeadlineSend(ytime::StdTime::Now().Add(timeout))) return err;
  rt::error err = Send(data, retry);
  (void)SetDeadlineSend(ytime::StdTime());
  return err;
}

rt::Result<rt::Bytes> Conn::RecvWithTimeout(rt::Int length, ytime::Duration timeout, Retry* retry) {
  return WithRecvTimeout(timeout, [&] { return Recv(length, retry); });
}

rt::Result<rt::Bytes> Conn::SendRecvWithTimeout(std::string_view data, rt::Int length, ytime::Duration timeout,
                                                Retry* retry) {
  // The time-out starts after this and covers only the receive.
  if (rt::error err = Send(data, retry)) return {nullptr, err};
  return RecvWithTimeout(length, timeout, retry);
}

rt::error Conn::SendPkgWithTimeout(std::string_view data, ytime::Duration timeout, const PkgOption& option) {
  if (rt::error err = SetDeadlineSend(ytime::StdTime::Now().Add(timeout))) return err;
  rt::error err = SendPkg(data, option);
  (void)SetDeadlineSend(ytime::StdTime());
  return err;
}

rt::Result<rt::Bytes> Conn::RecvPkgWithTimeout(ytime::Duration timeout, const PkgOption& option) {
  return WithRecvTimeout(timeout, [&] { return RecvPkg(option); });
}

rt::Result<rt::Bytes> Conn::SendRecvPkgWithTimeout(std::string_view data, ytime::Duration timeout,
                                                   const PkgOption& option) {
  // As in SendRecvWithTimeout, the send is not covered by the time-out.
  if (rt::error err = SendPkg(data, option)) return {nullptr, err};
  return RecvPkgWithTimeout(timeout, option);
}

}  // namespace ytcp
