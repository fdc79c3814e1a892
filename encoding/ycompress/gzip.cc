/*
 * Compresses a whole buffer in memory: the sink appends the Deflater's chunks to a string, which
 * becomes the result once Close has added the trailer.
 */
#include <string>

#include "encoding/ycompress/deflater.h"
#include "encoding/ycompress/ycompress.h"
#include "errors/yerror/yerror.h"

namespace ycompress {

rt::Result<rt::Bytes> Gzip(const rt::Bytes& data, rt::Int level) {
  detail::Deflater deflater;
  if (rt::error err = deflater.Init(level)) return {nullptr, err};
  std::string out;
  // A starting guess only, 564 for 1000 bytes of input; the string grows when the stream is
  // longer, as with NoCompression.
  out.reserve(data.Len() / 2 + 64);
  const detail::Sink append = [&out](std::string_view chunk) -> rt::error {
    out.append(chunk);
    return nullptr;
  };
  if (rt::error err = deflater.Write(rt::View(data), append)) return {nullptr, yerror::Wrap(err, "writer.Write failed")};
  if (rt::error err = deflater.Close(append)) return {nullptr, yerror::Wrap(err, "writer.Close failed")};
  return {rt::BytesOf(out), nullptr};
}

}  // namespace ycompress
