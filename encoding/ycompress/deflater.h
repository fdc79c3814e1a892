// The compressing half of the package: a gzip stream made piece by piece,
// its output handed to a sink in chunks.
#pragma once

#include <zlib.h>

#include <functional>
#include <memory>
#include <string_view>

#include "internal/rt/error.h"
#include "internal/rt/scalar.h"

namespace ycompress::detail {

// Receives each chunk of output; an error stops the stream.
using Sink = std::function<rt::error(std::string_view chunk)>;

class Deflater {
 public:
  Deflater() = default;
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  ~Deflater();

  // Starts the stream; a level outside HuffmanOnly..BestCompression is
  // refused with "gzip.NewWriterLevel failed for level \"<level>\"".
  rt::error Init(rt::Int level);
  // Compresses data; output goes to sink as it fills a chunk.
  rt::error Write(std::string_view data, const Sink& sink);
  // Ends the stream (the trailer included) and hands out what is left.
  rt::error Close(const Sink& sink);

 private:
  rt::error Run(int flush, const Sink& sink);

  z_stream stream_{};
  bool started_ = false;
  std::unique_ptr<unsigned char[]> chunk_;
};

// The error of a zlib call that failed with code.
rt::error ZlibError(const z_stream& stream, int code);

}  // namespace ycompress::detail
