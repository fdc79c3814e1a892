/*
 * Lists the hardware addresses of the machine's links as text. GetMacArray walks the list from
 * getifaddrs, keeps the packet-family entries and has HardwareAddrText format each address.
 */
#include "net/yipv4/mac.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"

namespace yipv4 {

namespace detail {

std::string HardwareAddrText(std::span<const std::uint8_t> addr) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  // Two digits and a separator per byte: 6 bytes reserve 18 characters for a text of 17.
  text.reserve(addr.size() * 3);
  for (std::uint8_t b : addr) {
    if (!text.empty()) text += ':';
    text += kHex[b >> 4];
    text += kHex[b & 0xF];
  }
  return text;
}

}  // namespace detail

// The system lists every link once as a packet-family entry (in the order
// of its link table) carrying the link's hardware address.
rt::Result<rt::Strings> GetMacArray() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    return {nullptr, yerror::Wrap(std::make_shared<platform::Errno>(errno), "net.Interfaces failed")};
  }
  // Frees the list on return; the entries and the span below point into it, so texts must be made
  // before then.
  const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, freeifaddrs);
  rt::Strings macs;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    // The reported length may exceed the array in sockaddr_ll, so it is capped to keep the span
    // inside it.
    const std::span<const std::uint8_t> addr(link->sll_addr, std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr));
    // all_of is true for an empty span, so links without an address are skipped here too.
    if (std::all_of(addr.begin(), addr.end(), [](std::uint8_t b) { return b == 0; })) continue;
    macs.Append(detail::HardwareAddrText(addr));
  }
  return {macs, nullptr};
}

}  // namespace yipv4
