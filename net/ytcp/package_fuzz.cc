// Receiving packages from any byte stream, with each header size and with
// the default or a small limit (200), must not crash and must agree with
// reading the framing by hand: a header and the data it announces give that
// data, a length above the limit is refused, and a stream that ends early
// gives the bytes that came with the end of the stream. The first input
// byte chooses the option; the rest is what the peer sends before it hangs
// up.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/ytcp/package.h"
#include "net/ytcp/ytcp.h"

namespace {

// The stream as far as it fits the socket at once, written and then ended.
std::string_view Send(int fd, std::string_view stream) {
  const ssize_t n = ::send(fd, stream.data(), stream.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);
  return stream.substr(0, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const ytcp::PkgOption option{1 + (data[0] & 3), (data[0] & 4) != 0 ? 200 : 0, {}};
  const auto [resolved, option_err] = ytcp::detail::ResolvePkgOption(option);
  if (option_err) __builtin_trap();
  const auto header = static_cast<std::size_t>(std::int64_t{resolved.HeaderSize});
  const std::int64_t limit = resolved.MaxDataSize;

  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
  const std::string_view stream = Send(fds[1], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  {
    ytcp::Conn conn(fds[0]);
    std::size_t pos = 0;
    for (;;) {
      const auto [got, err] = conn.RecvPkg(option);
      if (stream.size() - pos < header) {
        if (!ytcp::IsEOF(err) || !got.IsNil()) __builtin_trap();
        break;
      }
      std::int64_t length = 0;
      for (std::size_t i = 0; i < header; ++i) length = (length << 8) | static_cast<std::uint8_t>(stream[pos + i]);
      pos += header;
      if (length > limit) {
        if (!err || err->Error() != "invalid package size " + std::to_string(length)) __builtin_trap();
        break;
      }
      const std::size_t arrived = std::min(static_cast<std::size_t>(length), stream.size() - pos);
      if (rt::View(got) != stream.substr(pos, arrived)) __builtin_trap();
      if (arrived < static_cast<std::size_t>(length)) {
        if (!ytcp::IsEOF(err)) __builtin_trap();
        break;
      }
      if (err) __builtin_trap();
      pos += arrived;
    }
  }
  ::close(fds[1]);
  return 0;
}
