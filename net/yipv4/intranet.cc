/*
 * Sorts out which IPv4 addresses belong to an intranet. IntranetAddresses filters interface
 * records, turns each 16-byte mapped address into dotted text and hands it to IsIntranet, so the
 * same text rules serve callers with a text and callers with interfaces. Validate stands apart:
 * IsIntranet does not call it and looks at no more than the first two parts.
 */
#include <algorithm>
#include <charconv>

#include "internal/utils/text.h"
#include "net/yipv4/yipv4.h"
#include "text/yregex/yregex.h"

namespace yipv4 {
namespace {

// A decimal integer with an optional sign, as strconv.Atoi reads it.
bool ReadsAsDecimal(std::string_view text, std::int64_t* out) {
  // std::from_chars takes a leading minus but no plus, so one plus is removed first: "+20" reads
  // as 20.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  // The whole text must be used up, so "16x" is refused; a value too large for 64 bits sets ec.
  return ec == std::errc() && end == text.data() + text.size();
}

bool IsLoopback(const std::array<std::uint8_t, 16>& a) {
  const bool v4_mapped = std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
                         a[10] == 0xFF && a[11] == 0xFF;
  // For IPv4 the whole 127 block is loopback; for IPv6 only ::1 is.
  if (v4_mapped) return a[12] == 127;
  return std::all_of(a.begin(), a.begin() + 15, [](std::uint8_t b) { return b == 0; }) && a[15] == 1;
}

}  // namespace

bool IsIntranet(std::string_view ip) {
  if (ip == "127.0.0.1") return true;
  const std::vector<std::string> parts = utils::Split(ip, ".");
  if (parts.size() != 4) return false;
  if (parts[0] == "10" || (parts[0] == "192" && parts[1] == "168")) return true;
  std::int64_t second = 0;
  // Read as a number, so "016" counts as 16, while "10", "192" and "168" must match exactly.
  return parts[0] == "172" && ReadsAsDecimal(parts[1], &second) && second >= 16 && second <= 31;
}

bool Validate(std::string_view ip) {
  return yregex::IsMatchString(R"(^((25[0-5]|2[0-4]\d|[01]?\d\d?)\.){3}(25[0-5]|2[0-4]\d|[01]?\d\d?)$)", ip);
}

rt::Strings IntranetAddresses(const std::vector<Interface>& interfaces) {
  rt::Strings out;
  for (const Interface& ifc : interfaces) {
    if (!ifc.up || ifc.loopback || ifc.name.starts_with("w-")) continue;
    for (const auto& a : ifc.addresses) {
      if (IsLoopback(a)) continue;
      const bool v4 = std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
                      a[10] == 0xFF && a[11] == 0xFF;
      if (!v4) continue;
      std::string text = std::to_string(a[12]) + "." + std::to_string(a[13]) + "." + std::to_string(a[14]) + "." +
                         std::to_string(a[15]);
      if (IsIntranet(text)) out.Append(std::move(text));
    }
  }
  return out;
}

}  // namespace yipv4
