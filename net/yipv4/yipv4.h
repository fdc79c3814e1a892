// The machine's intranet IPv4 addresses, and tests of address texts.
//
//   auto [ips, err] = yipv4::GetIntranetIpArray();   // {"192.168.1.20"}
//   yipv4::IsIntranet("172.16.0.1")                   // true
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/error.h"
#include "internal/rt/slice.h"
#include "net/yipv4/mac.h"  // GetMacArray

namespace yipv4 {

// The intranet IPv4 addresses of the interfaces that are up, are not
// loopback and whose names do not start with "w-", as dotted texts in the
// platform's order; the error of listing the interfaces, with what was
// gathered before it.
rt::Result<rt::Strings> GetIntranetIpArray();

// Whether the text names an intranet address: 127.0.0.1, or four parts
// cut at "." whose first is "10", whose first two are "192" and "168", or
// whose first is "172" and whose second reads as a decimal from 16 to 31.
// Parts are compared as texts.
bool IsIntranet(std::string_view ip);

// The machine's host name; empty text when it cannot be read.
std::string HostName();

// Whether the text is a dotted IPv4 address.
bool Validate(std::string_view ip);

// One network interface as the platform lists it.
struct Interface {
  std::string name;
  bool up = false;
  bool loopback = false;
  // The IP addresses of the interface, each 16 bytes (IPv4 ones mapped:
  // ten zeros, two 255s, the four bytes).
  std::vector<std::array<std::uint8_t, 16>> addresses;
};

// The intranet addresses of the interfaces, in order.
rt::Strings IntranetAddresses(const std::vector<Interface>& interfaces);

}  // namespace yipv4
