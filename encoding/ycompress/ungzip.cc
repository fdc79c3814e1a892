#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>

#include "encoding/ycompress/deflater.h"
#include "encoding/ycompress/ycompress.h"
#include "errors/yerror/yerror.h"

namespace ycompress {

namespace {

constexpr std::size_t kMinGrowth = 64 * 1024;
constexpr std::size_t kMaxFeed = std::numeric_limits<uInt>::max();

// One inflation of a whole gzip text: the stream's state and where the
// input and the output stand.
class Inflation {
 public:
  Inflation(std::string_view data, std::uint64_t limit) : data_(data), limit_(limit) {}
  Inflation(const Inflation&) = delete;
  Inflation& operator=(const Inflation&) = delete;
  ~Inflation() {
    if (started_) inflateEnd(&stream_);
  }

  rt::Result<rt::Bytes> Run() {
    if (data_.empty()) return {nullptr, OpenError(rt::NewError("EOF"))};
    // 15 window bits, plus 32: the header is recognised by its magic.
    if (int code = inflateInit2(&stream_, 15 + 32); code != Z_OK) {
      return {nullptr, OpenError(detail::ZlibError(stream_, code))};
    }
    started_ = true;
    if (rt::error err = Inflate()) return {nullptr, err};
    started_ = false;
    rt::Bytes bytes = rt::BytesOf(std::string_view(out_.data(), used_));
    if (int code = inflateEnd(&stream_); code != Z_OK) {
      return {bytes, yerror::Wrap(detail::ZlibError(stream_, code), "reader.Close failed")};
    }
    return {bytes, nullptr};
  }

 private:
  // Until the input ends after a whole member; members follow each other.
  rt::error Inflate() {
    if (rt::error err = StartMember()) return err;
    for (;;) {
      Feed();
      MakeRoom();
      stream_.next_out = reinterpret_cast<Bytef*>(out_.data() + used_);
      stream_.avail_out = static_cast<uInt>(room_);
      const int code = inflate(&stream_, Z_NO_FLUSH);
      used_ += room_ - stream_.avail_out;
      if (used_ > limit_) {
        return CopyError(rt::NewError(rt::Sprintf("gzip data inflates to more than %d bytes", limit_)));
      }
      switch (code) {
        case Z_OK:
          break;
        case Z_STREAM_END:
          if (Remaining() == 0) return nullptr;
          ++member_;
          inflateReset(&stream_);
          if (rt::error err = StartMember()) return err;
          break;
        case Z_BUF_ERROR:
          // No progress: either the output is full (room is made next
          // round) or the input ended inside the stream.
          if (stream_.avail_out != 0 && Remaining() == 0) return HeaderOrCopyError(rt::NewError("unexpected EOF"));
          break;
        case Z_DATA_ERROR:
          if (header_.done == 0) return HeaderOrCopyError(rt::NewError("gzip: invalid header"));
          return CopyError(detail::ZlibError(stream_, code));
        default:  // Z_NEED_DICT, Z_MEM_ERROR, Z_STREAM_ERROR
          return CopyError(detail::ZlibError(stream_, code));
      }
    }
  }

  // A member must start with the gzip magic: zlib would also take a zlib
  // stream here.
  rt::error StartMember() {
    const std::string_view rest = data_.substr(fed_ - stream_.avail_in);
    if (!std::string_view("\x1f\x8b").starts_with(rest.substr(0, 2))) {
      return HeaderOrCopyError(rt::NewError("gzip: invalid header"));
    }
    if (rest.size() < 2) return HeaderOrCopyError(rt::NewError("unexpected EOF"));
    header_ = gz_header{};
    inflateGetHeader(&stream_, &header_);
    return nullptr;
  }

  // Input not yet consumed by zlib.
  std::size_t Remaining() const { return stream_.avail_in + (data_.size() - fed_); }

  void Feed() {
    if (stream_.avail_in != 0 || fed_ == data_.size()) return;
    const std::size_t n = std::min(data_.size() - fed_, kMaxFeed);
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data_.data() + fed_));
    stream_.avail_in = static_cast<uInt>(n);
    fed_ += n;
  }

  // Free output space, growing the buffer; never more than one byte past
  // the limit, so that passing it is seen without holding more.
  void MakeRoom() {
    const std::uint64_t allowed = limit_ - used_;
    if (out_.size() - used_ < kMinGrowth / 4) {
      std::size_t grow = std::max(kMinGrowth, std::max(out_.size(), data_.size()));
      grow = static_cast<std::size_t>(std::min<std::uint64_t>(grow, allowed + 1));
      out_.resize(used_ + grow);
    }
    room_ = std::min<std::size_t>({out_.size() - used_, static_cast<std::size_t>(allowed + 1), kMaxFeed});
  }

  // A fault in the first member's header fails the opening of the reader;
  // any later one the copy.
  rt::error HeaderOrCopyError(const rt::error& cause) const {
    if (member_ == 0 && header_.done == 0) return OpenError(cause);
    return CopyError(cause);
  }
  static rt::error OpenError(const rt::error& cause) { return yerror::Wrap(cause, "gzip.NewReader failed"); }
  static rt::error CopyError(const rt::error& cause) { return yerror::Wrap(cause, "io.Copy failed"); }

  std::string_view data_;
  std::uint64_t limit_;
  z_stream stream_{};
  gz_header header_{};
  bool started_ = false;
  std::size_t fed_ = 0;
  std::string out_;
  std::size_t used_ = 0;
  std::size_t room_ = 0;
  int member_ = 0;
};

}  // namespace

rt::Result<rt::Bytes> UnGzipWithLimit(std::string_view data, std::uint64_t limit) {
  Inflation inflation(data, limit);
  return inflation.Run();
}

rt::Result<rt::Bytes> UnGzip(const rt::Bytes& data) {
  return UnGzipWithLimit(rt::View(data), std::numeric_limits<std::uint64_t>::max() - 1);
}

}  // namespace ycompress
