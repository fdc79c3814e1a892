/*
 * Turns input of any length into one gzip stream with zlib, passed to a sink in chunks of at most
 * 64 KiB. Init must succeed before Write or Close; Write may be called repeatedly, and Close ends
 * the stream. Both go through Run, which reuses one output buffer, so a sink must use or copy its
 * chunk before returning.
 */
#include "encoding/ycompress/deflater.h"

#include <algorithm>
#include <limits>

#include "encoding/ycompress/ycompress.h"
#include "errors/yerror/yerror.h"

namespace ycompress::detail {

namespace {
constexpr std::size_t kChunk = 64 * 1024;
// zlib counts input in 32 bits: longer data is fed in pieces.
constexpr std::size_t kMaxFeed = std::numeric_limits<uInt>::max();
}  // namespace

rt::error ZlibError(const z_stream& stream, int code) {
  if (stream.msg != nullptr) return rt::NewError(stream.msg);
  return rt::NewError(zError(code));
}

Deflater::~Deflater() {
  // Set only once deflateInit2 has succeeded, so a refused level leaves nothing to end.
  if (started_) deflateEnd(&stream_);
}

rt::error Deflater::Init(rt::Int level) {
  if (level < HuffmanOnly || level > BestCompression) {
    return yerror::Wrapf(rt::NewError(rt::Sprintf("gzip: invalid compression level: %d", level)),
                         "gzip.NewWriterLevel failed for level \"%d\"", level);
  }
  // zlib treats Huffman-only coding as a strategy, not a level: -2 becomes Z_HUFFMAN_ONLY at the
  // default level, while -1 to 9 pass unchanged.
  const int strategy = level == HuffmanOnly ? Z_HUFFMAN_ONLY : Z_DEFAULT_STRATEGY;
  const int zlevel = level == HuffmanOnly ? Z_DEFAULT_COMPRESSION : static_cast<int>(level);
  // 15 window bits, plus 16 for the gzip header and trailer.
  const int code = deflateInit2(&stream_, zlevel, Z_DEFLATED, 15 + 16, 8, strategy);
  if (code != Z_OK) {
    return yerror::Wrapf(ZlibError(stream_, code), "gzip.NewWriterLevel failed for level \"%d\"", level);
  }
  started_ = true;
  chunk_ = std::make_unique<unsigned char[]>(kChunk);
  return nullptr;
}

rt::error Deflater::Run(int flush, const Sink& sink) {
  for (;;) {
    stream_.next_out = chunk_.get();
    stream_.avail_out = kChunk;
    const int code = deflate(&stream_, flush);
    // Z_BUF_ERROR is let through: it only means no progress was possible, as when the previous
    // call took the last input and exactly filled the chunk.
    if (code == Z_STREAM_ERROR) return ZlibError(stream_, code);
    const std::size_t produced = kChunk - stream_.avail_out;
    if (produced > 0) {
      if (rt::error err = sink(std::string_view(reinterpret_cast<const char*>(chunk_.get()), produced))) return err;
    }
    // Finishing waits for Z_STREAM_END. Otherwise, space left in the chunk shows that deflate has
    // taken all its input; a full chunk may mean more output is waiting.
    if (flush == Z_FINISH ? code == Z_STREAM_END : stream_.avail_out != 0) return nullptr;
  }
}

rt::error Deflater::Write(std::string_view data, const Sink& sink) {
  while (!data.empty()) {
    const std::size_t n = std::min(data.size(), kMaxFeed);
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream_.avail_in = static_cast<uInt>(n);
    if (rt::error err = Run(Z_NO_FLUSH, sink)) return err;
    data.remove_prefix(n);
  }
  return nullptr;
}

rt::error Deflater::Close(const Sink& sink) {
  stream_.next_in = nullptr;
  stream_.avail_in = 0;
  return Run(Z_FINISH, sink);
}

}  // namespace ycompress::detail
