/*
 * Compresses a file piece by piece, so the whole source is never held here. GzipPathTo reads up to
 * 64 KiB at a time, feeds it to a Deflater and hands the output to a sink; the two public
 * functions supply that sink, one an ostream, the other a newly created file.
 */
#include <memory>
#include <ostream>
#include <span>

#include "encoding/ycompress/deflater.h"
#include "encoding/ycompress/ycompress.h"
#include "errors/yerror/yerror.h"
#include "os/yfile/yfile.h"

namespace ycompress {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// The gzip of the file at path, handed to sink.
rt::error GzipPathTo(std::string_view path, const detail::Sink& sink, rt::Int level) {
  auto [file, err] = yfile::Open(path);
  if (err) return err;
  detail::Deflater deflater;
  if (rt::error init_err = deflater.Init(level)) return init_err;
  auto buffer = std::make_unique<char[]>(kReadChunk);
  for (;;) {
    auto [n, read_err] = file.Read(std::span<char>(buffer.get(), kReadChunk));
    if (read_err) return yerror::Wrapf(read_err, "io.Copy failed for path \"%s\"", path);
    // No bytes and no error is the end of the file. An empty file never reaches Write, yet Close
    // still makes a complete gzip stream.
    if (n == 0) break;
    if (rt::error write_err = deflater.Write(std::string_view(buffer.get(), static_cast<std::size_t>(n)), sink)) {
      return yerror::Wrapf(write_err, "io.Copy failed for path \"%s\"", path);
    }
  }
  if (rt::error close_err = deflater.Close(sink)) return yerror::Wrap(close_err, "writer.Close failed");
  return file.Close();
}

}  // namespace

rt::error GzipPathWriter(std::string_view filePath, std::ostream& writer, rt::Int level) {
  return GzipPathTo(
      filePath,
      [&writer](std::string_view chunk) -> rt::error {
        // A stream that has already failed is caught here too, as write then does nothing and the
        // stream tests false.
        if (!writer.write(chunk.data(), static_cast<std::streamsize>(chunk.size()))) return rt::NewError("short write");
        return nullptr;
      },
      level);
}

rt::error GzipFile(std::string_view srcFilePath, std::string_view dstFilePath, rt::Int level) {
  // Created before the source is opened, so the destination exists even when the source does not.
  rt::Result<yfile::File> created = yfile::Create(dstFilePath);
  if (created.err) return created.err;
  yfile::File& dst = created.value;
  rt::error gzip_err = GzipPathTo(
      srcFilePath, [&dst](std::string_view chunk) { return dst.Write(chunk).err; }, level);
  rt::error close_err = dst.Close();
  // The compression error wins over the closing error, which is reported only when all before it
  // succeeded.
  return gzip_err ? gzip_err : close_err;
}

}  // namespace ycompress
