/*
 * Frames data as a big-endian length header of 1 to 4 bytes followed by the data itself, and takes
 * such frames apart again. Sending and receiving both resolve the caller's option first, so a bad
 * option fails before any byte moves. The header holds nothing but the length, so both peers must
 * agree on its size.
 */
#include "net/ytcp/package.h"

#include <cstring>

#include "errors/yerror/yerror.h"

namespace ytcp {
namespace detail {
namespace {

// The largest length a header of size bytes holds.
std::int64_t HeaderLimit(std::int64_t size) { return size == 4 ? std::int64_t{kMaxDataSize} : (std::int64_t{1} << (8 * size)) - 1; }

}  // namespace

rt::Result<PkgOption> ResolvePkgOption(const PkgOption& option) {
  PkgOption out = option;
  if (out.HeaderSize == 0) out.HeaderSize = 2;
  if (out.HeaderSize < 0) {
    return {{}, yerror::NewCodef(ycode::CodeInvalidParameter, "package header size %d definition is negative",
                                 out.HeaderSize)};
  }
  if (out.HeaderSize > kMaxHeaderSize) {
    return {{}, yerror::NewCodef(ycode::CodeInvalidParameter,
                                 "package header size %d definition exceeds max header size %d", out.HeaderSize,
                                 kMaxHeaderSize)};
  }
  // The size is known to be 1 to 4 here, so the shift stays in range: 1 byte gives 255, 2 bytes
  // give 65535, and 4 bytes are held to 2147483647.
  const std::int64_t limit = HeaderLimit(out.HeaderSize);
  if (out.MaxDataSize == 0) out.MaxDataSize = limit;
  if (out.MaxDataSize < 0) {
    return {{}, yerror::NewCodef(ycode::CodeInvalidParameter, "package data size %d definition is negative",
                                 out.MaxDataSize)};
  }
  if (out.MaxDataSize > kMaxDataSize) {
    return {{}, yerror::NewCodef(ycode::CodeInvalidParameter,
                                 "package data size %d definition exceeds allowed max data size %d", out.MaxDataSize,
                                 kMaxDataSize)};
  }
  // A 1-byte header with a limit of 300 passes the checks above but is refused here, since it can
  // announce 255 at most.
  if (out.MaxDataSize > limit) {
    return {{}, yerror::NewCodef(ycode::CodeInvalidParameter,
                                 "package data size %d definition exceeds max data size %d of a %d-byte header",
                                 out.MaxDataSize, limit, out.HeaderSize)};
  }
  return {out, nullptr};
}

}  // namespace detail

rt::error Conn::SendPkg(std::string_view data, const PkgOption& option) {
  auto [opt, err] = detail::ResolvePkgOption(option);
  if (err) return err;
  if (static_cast<std::int64_t>(data.size()) > opt.MaxDataSize) {
    return yerror::NewCodef(ycode::CodeInvalidParameter, "data too long, data size %d exceeds allowed max data size %d",
                            rt::Int(static_cast<std::int64_t>(data.size())), opt.MaxDataSize);
  }
  const auto header = static_cast<std::size_t>(static_cast<std::int64_t>(opt.HeaderSize));
  std::string pkg(header + data.size(), '\0');
  // Highest byte first: 300 bytes of data with a 2-byte header give 1 and 44.
  for (std::size_t i = 0; i < header; ++i) pkg[i] = static_cast<char>((data.size() >> (8 * (header - 1 - i))) & 0xff);
  std::memcpy(pkg.data() + header, data.data(), data.size());
  // Send takes the retry by pointer, so it works on a copy and the caller's option stays as it
  // was.
  Retry retry = opt.Retry;
  return Send(pkg, retry.Count > 0 ? &retry : nullptr);
}

rt::Result<rt::Bytes> Conn::RecvPkg(const PkgOption& option) {
  auto [opt, err] = detail::ResolvePkgOption(option);
  if (err) return {nullptr, err};
  std::uint8_t header[detail::kMaxHeaderSize];
  const auto header_size = static_cast<std::size_t>(static_cast<std::int64_t>(opt.HeaderSize));
  Retry retry = opt.Retry;
  if (auto [n, e] = RecvExact(header, header_size, &retry); e) return {nullptr, e};
  std::int64_t length = 0;
  for (std::size_t i = 0; i < header_size; ++i) length = (length << 8) | header[i];
  // Checked before Recv sees the length. The announced data stays unread, so the stream no longer
  // stands at the start of a package.
  if (length > opt.MaxDataSize) {
    return {nullptr, yerror::NewCodef(ycode::CodeInvalidParameter, "invalid package size %d", rt::Int(length))};
  }
  if (length == 0) return {rt::Bytes::Make(0), nullptr};
  // The header read may have changed the copy, so the data starts with the full retry again.
  retry = opt.Retry;
  return Recv(length, &retry);
}

rt::Result<rt::Bytes> Conn::SendRecvPkg(std::string_view data, const PkgOption& option) {
  if (rt::error err = SendPkg(data, option)) return {nullptr, err};
  return RecvPkg(option);
}

}  // namespace ytcp
