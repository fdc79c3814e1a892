// Any bytes read as inotify records: each record decoded is whole and its
// name holds no NUL; writing the records out again (names padded with NUL
// bytes) and decoding that gives the same records, taking all of it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "os/yfsnotify/inotify_records.h"

namespace {

using yfsnotify::detail::InotifyRecord;

struct Copy {
  std::int32_t wd;
  std::uint32_t mask, cookie, len;
  std::string name;
  bool operator==(const Copy&) const = default;
};

std::vector<Copy> Decode(std::string_view bytes, std::size_t* used) {
  std::vector<Copy> out;
  *used = yfsnotify::detail::DecodeInotifyRecords({bytes.data(), bytes.size()}, [&](const InotifyRecord& r) {
    out.push_back({r.wd, r.mask, r.cookie, r.len, std::string(r.name)});
  });
  return out;
}

void Append(std::string& out, const Copy& r) {
  char header[yfsnotify::detail::kInotifyHeaderSize];
  std::memcpy(header, &r.wd, 4);
  std::memcpy(header + 4, &r.mask, 4);
  std::memcpy(header + 8, &r.cookie, 4);
  std::memcpy(header + 12, &r.len, 4);
  out.append(header, sizeof header);
  out.append(r.name);
  out.append(r.len - r.name.size(), '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t used = 0;
  const std::vector<Copy> records = Decode(input, &used);
  if (used > size) __builtin_trap();
  std::string again;
  for (const Copy& r : records) {
    if (r.name.size() > r.len || r.name.find('\0') != std::string::npos) __builtin_trap();
    Append(again, r);
  }
  if (again.size() != used) __builtin_trap();
  std::size_t used_again = 0;
  if (Decode(again, &used_again) != records || used_again != again.size()) __builtin_trap();
  return 0;
}
