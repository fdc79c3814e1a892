/*
 * Splits the bytes of one inotify read into records, stepping from header to header by each
 * record's own length.
 */
#include "os/yfsnotify/inotify_records.h"

#include <cstring>

namespace yfsnotify::detail {

std::size_t DecodeInotifyRecords(std::span<const char> buf, const std::function<void(const InotifyRecord&)>& f) {
  std::size_t at = 0;
  while (buf.size() - at >= kInotifyHeaderSize) {
    InotifyRecord r;
    const char* p = buf.data() + at;
    std::memcpy(&r.wd, p, 4);
    std::memcpy(&r.mask, p + 4, 4);
    std::memcpy(&r.cookie, p + 8, 4);
    std::memcpy(&r.len, p + 12, 4);
    // Subtracting cannot wrap after the loop's test; with 40 bytes and at 16, a len above 8 stops
    // here.
    if (r.len > buf.size() - at - kInotifyHeaderSize) break;
    const std::string_view field(p + kInotifyHeaderSize, r.len);
    r.name = field.substr(0, field.find('\0'));
    f(r);
    at += kInotifyHeaderSize + r.len;
  }
  return at;
}

}  // namespace yfsnotify::detail
