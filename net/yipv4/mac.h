// The hardware addresses of the machine's network interfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace yipv4 {

// One text per interface that has a hardware address, in the order the
// system lists the interfaces: the address's bytes as two lower-case
// hexadecimal digits each, joined by ":" ("00:1a:2b:3c:4d:5e"). Interfaces
// without one (the kernel reports an empty or all-zero address, as for
// loopback) are left out. When the interfaces cannot be listed: no texts
// and the system's error wrapped with "net.Interfaces failed".
rt::Result<rt::Strings> GetMacArray();

namespace detail {
// The text form of one hardware address.
std::string HardwareAddrText(std::span<const std::uint8_t> addr);
}  // namespace detail

}  // namespace yipv4
