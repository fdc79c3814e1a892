// Gzip (RFC 1952) of bytes and of files.
//
//   auto [packed, err] = ycompress::Gzip(rt::BytesOf("hello"), 9);
//   auto [plain, err2] = ycompress::UnGzip(packed);             // "hello"
//   rt::error err3 = ycompress::GzipFile("app.log", "app.log.gz");
//
// Levels are those of deflate: DefaultCompression, NoCompression,
// BestSpeed (1) to BestCompression (9), and HuffmanOnly; any other level
// is an error.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "internal/rt/error.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"

namespace ycompress {

inline constexpr rt::Int HuffmanOnly = -2;
inline constexpr rt::Int DefaultCompression = -1;
inline constexpr rt::Int NoCompression = 0;
inline constexpr rt::Int BestSpeed = 1;
inline constexpr rt::Int BestCompression = 9;

// The gzip stream of data. Errors: a bad level, wrapped with
// "gzip.NewWriterLevel failed for level \"<level>\""; a failure while
// compressing, "writer.Write failed"; while ending the stream,
// "writer.Close failed".
rt::Result<rt::Bytes> Gzip(const rt::Bytes& data, rt::Int level = DefaultCompression);

// The decompressed bytes of a gzip stream (concatenated members are read
// one after another). Errors: input that does not start with a gzip
// header, wrapped with "gzip.NewReader failed"; damaged or cut data,
// "io.Copy failed"; a failure to end the reader, "reader.Close failed"
// (with the bytes read so far).
rt::Result<rt::Bytes> UnGzip(const rt::Bytes& data);
// UnGzip that stops with the copy error when the data inflates to more
// than limit bytes, so that a small hostile stream cannot fill the memory.
rt::Result<rt::Bytes> UnGzipWithLimit(std::string_view data, std::uint64_t limit);

// Creates or truncates dstFilePath (its folders made) and writes the gzip
// of the file srcFilePath into it; the destination is closed in every case.
rt::error GzipFile(std::string_view srcFilePath, std::string_view dstFilePath, rt::Int level = DefaultCompression);

// Writes the gzip of the file at filePath to writer. The error of opening
// the file is returned as it is; a bad level and a failed copy are
// wrapped with texts naming the step.
rt::error GzipPathWriter(std::string_view filePath, std::ostream& writer, rt::Int level = DefaultCompression);

}  // namespace ycompress
