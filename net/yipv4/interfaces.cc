// The platform's list of interfaces, from getifaddrs(3), and its host name.
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "net/yipv4/yipv4.h"

namespace yipv4 {
namespace {

// The address as 16 bytes, IPv4 mapped; false for other families.
bool AddressBytes(const sockaddr* sa, std::array<std::uint8_t, 16>* out) {
  // Clearing first supplies the ten zero bytes that precede FF FF in a mapped IPv4 address.
  out->fill(0);
  // getifaddrs can list an interface without an address.
  if (sa == nullptr) return false;
  if (sa->sa_family == AF_INET) {
    (*out)[10] = (*out)[11] = 0xFF;
    std::memcpy(out->data() + 12, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, 4);
    return true;
  }
  if (sa->sa_family == AF_INET6) {
    std::memcpy(out->data(), &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, 16);
    return true;
  }
  return false;
}

}  // namespace

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The last byte is held back and stays zero, because a truncated name need not be terminated.
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

rt::Result<rt::Strings> GetIntranetIpArray() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    return {nullptr, yerror::Wrap(std::make_shared<platform::Errno>(errno), "net.Interfaces failed")};
  }
  std::vector<Interface> interfaces;
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    // The system lists one entry per address, so entries with the same name are gathered into one
    // interface.
    auto it = std::find_if(interfaces.begin(), interfaces.end(), [a](const Interface& i) { return i.name == a->ifa_name; });
    if (it == interfaces.end()) {
      interfaces.push_back({a->ifa_name, (a->ifa_flags & IFF_UP) != 0, (a->ifa_flags & IFF_LOOPBACK) != 0, {}});
      // Taken anew, since push_back may have moved the elements.
      it = interfaces.end() - 1;
    }
    std::array<std::uint8_t, 16> bytes;
    if (AddressBytes(a->ifa_addr, &bytes)) it->addresses.push_back(bytes);
  }
  ::freeifaddrs(list);
  return {IntranetAddresses(interfaces), nullptr};
}

}  // namespace yipv4
