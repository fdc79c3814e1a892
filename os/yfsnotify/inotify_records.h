// The records inotify(7) reads out: a header of a watch descriptor, a mask,
// a cookie and a name length, then the name, padded with NUL bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace yfsnotify::detail {

struct InotifyRecord {
  std::int32_t wd = 0;
  std::uint32_t mask = 0;
  std::uint32_t cookie = 0;
  // Up to the first NUL of the name field.
  std::string_view name;
  // The length of the name field, padding included.
  std::uint32_t len = 0;
};

inline constexpr std::size_t kInotifyHeaderSize = 16;

// Calls f with each whole record at the start of buf, in order, and gives
// the count of bytes those records take; a record cut off by the end of buf
// ends the reading.
std::size_t DecodeInotifyRecords(std::span<const char> buf, const std::function<void(const InotifyRecord&)>& f);

}  // namespace yfsnotify::detail
