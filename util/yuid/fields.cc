/*
 * Turns numbers and bytes into the fixed-width base-36 fields of an id. The machine and process
 * parts are built on first use and then kept.
 */
#include "util/yuid/fields.h"

#include <unistd.h>

#include <algorithm>

#include "internal/rt/slice.h"
#include "net/yipv4/mac.h"

namespace yuid::detail {

void PutField(std::uint64_t n, std::size_t width, char* field) {
  char digits[16];  // 36^13 > 2^64
  std::size_t count = 0;
  do {
    digits[count++] = kAlphabet[n % 36];
    n /= 36;
  } while (n != 0);
  std::fill(field, field + width, '0');
  // Digits were collected lowest first, so they are read backwards: 71 in width 4 gives "1z00". A
  // longer number loses its lowest digits: 1296 is "100" and gives "10" in width 2.
  for (std::size_t i = 0; i < count && i < width; ++i) field[i] = digits[count - 1 - i];
}

std::string Field(std::uint64_t n, std::size_t width) {
  std::string field(width, '0');
  PutField(n, width, field.data());
  return field;
}

std::uint32_t Hash(std::span<const std::uint8_t> bytes) {
  std::uint32_t hash = 0;
  for (std::uint8_t b : bytes) hash = hash * 65599 + b;
  return hash;
}

const std::string& MachinePart() {
  static const std::string* part = [] {
    auto [macs, err] = yipv4::GetMacArray();
    // Without addresses, for whatever reason, the part stays at its zeros.
    if (err || macs.Empty()) return new std::string(7, '0');
    std::string joined;
    for (const std::string& mac : macs) joined += mac;
    // 36^7 exceeds 2^32, so no hash loses digits here.
    return new std::string(Field(Hash(rt::BytesOf(joined)), 7));
  }();
  return *part;
}

const std::string& ProcessPart() {
  static const std::string* part = new std::string(Field(static_cast<std::uint64_t>(getpid()), 4));
  return *part;
}

}  // namespace yuid::detail
