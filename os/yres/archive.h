// A zip archive held in memory and read through libzip: the entries'
// names, sizes, modes and times, and their content inflated on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal/fileinfo/fileinfo.h"
#include "internal/rt/error.h"
#include "internal/rt/slice.h"

struct zip;

namespace yres::detail {

struct Entry {
  std::string name;
  std::uint64_t size = 0;  // uncompressed
  fileinfo::FileMode mode = 0;
  std::int64_t mtime = 0;  // seconds since 1970
  std::uint64_t index = 0;  // in the archive
};

class Archive {
 public:
  // Opens the archive in bytes, which it keeps. Refused, before anything
  // is inflated, when the entries claim more than limit bytes in all.
  static rt::Result<std::shared_ptr<const Archive>> Open(rt::Bytes bytes, std::uint64_t limit);

  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  ~Archive();

  // In the archive's order.
  const std::vector<Entry>& Entries() const { return entries_; }
  // The entry's uncompressed bytes, checked against its size and checksum.
  // libzip's state is not shared across threads, so reads of one archive
  // take turns.
  rt::Result<rt::Bytes> Read(const Entry& entry) const;

 private:
  explicit Archive(rt::Bytes bytes) : bytes_(std::move(bytes)) {}

  rt::Bytes bytes_;
  ::zip* zip_ = nullptr;
  std::vector<Entry> entries_;
  mutable std::mutex mu_;
};

}  // namespace yres::detail
