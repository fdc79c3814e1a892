// A zip archive written in memory through libzip, entry by entry; libzip
// compresses the entries when the archive is closed.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "internal/rt/error.h"
#include "internal/rt/record.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"
#include "os/ytime/std_time.h"

struct zip;
struct zip_source;

namespace yres::detail {

inline constexpr unsigned short kMethodStore = 0;
inline constexpr unsigned short kMethodDeflate = 8;

// The time every written entry carries: 1980-01-01 00:00:00, the first
// instant of the MS-DOS clock that zip entries keep, in the local zone as
// the entry is read back.
ytime::StdTime EntryTime();

// What the archive records of one entry.
struct EntryHeader {
  YX_RECORD(EntryHeader, "github.com/yondo/yx/os/yres");
  YX_FIELD(Name, "", std::string);
  YX_FIELD(Method, "", unsigned short);
  YX_FIELD(Modified, "", ytime::StdTime);
  YX_FIELD(UncompressedSize64, "", std::uint64_t);
  YX_FIELD(Mode, "", rt::Uint32);  // Go's file mode bits
};

class ZipWriter {
 public:
  static rt::Result<std::unique_ptr<ZipWriter>> New();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;
  ~ZipWriter();

  // Adds an entry with the header's name (an entry of that name already
  // written is replaced in its place), method, mode and EntryTime(); a
  // file's content is kept until Close.
  rt::error Add(const EntryHeader& header, std::string content);
  // Writes the archive out and gives its bytes; the writer is spent.
  rt::Result<rt::Bytes> Close();

 private:
  ZipWriter() = default;

  zip_source* buffer_ = nullptr;  // where the archive is written
  ::zip* zip_ = nullptr;
  std::deque<std::string> contents_;
};

}  // namespace yres::detail
