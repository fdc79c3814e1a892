/*
 * Tests the text rules and the interface filter on fixed input, and the real listing on the
 * machine at hand. V4 builds addresses in the form Interface holds, so the filter can be tested
 * without the platform.
 */
#include "net/yipv4/yipv4.h"

#include <gtest/gtest.h>

namespace {

// V4(10, 0, 0, 1) gives ten zeros, two 255s, then 10, 0, 0, 1.
std::array<std::uint8_t, 16> V4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, a, b, c, d};
}

TEST(IsIntranet, Table) {
  const struct {
    std::string_view ip;
    bool intranet;
  } cases[] = {
      {"127.0.0.1", true},      {"10.1.2.3", true},        {"192.168.0.1", true},  {"172.16.0.1", true},
      {"172.31.255.255", true}, {"172.016.0.1", true},     {"10.x.y.z", true},     {"127.0.0.2", false},
      {"172.15.0.1", false},    {"172.32.0.1", false},     {"192.169.0.1", false}, {"11.0.0.1", false},
      {"10.1.2", false},        {"010.1.2.3", false},      {"172.a.0.1", false},   {"", false},
      {"10.1.2.3.4", false},    {"172.+20.0.1", true},
  };
  for (const auto& c : cases) EXPECT_EQ(yipv4::IsIntranet(c.ip), c.intranet) << c.ip;
}

TEST(Validate, AcceptsDottedAddressesOnly) {
  for (std::string_view ip : {"0.0.0.0", "255.255.255.255", "192.168.1.1", "01.2.3.4"}) EXPECT_TRUE(yipv4::Validate(ip)) << ip;
  for (std::string_view ip : {"256.1.1.1", "1.2.3", "1.2.3.4.", "a.b.c.d", ""}) EXPECT_FALSE(yipv4::Validate(ip)) << ip;
}

TEST(IntranetAddresses, SkipsDownLoopbackAndWInterfaces) {
  // The other 14 bytes are zero, so this is fe80::, which is not a mapped IPv4 address.
  std::array<std::uint8_t, 16> v6{0xFE, 0x80};
  const std::vector<yipv4::Interface> interfaces = {
      {"lo", true, true, {V4(127, 0, 0, 1)}},
      {"eth0", true, false, {V4(192, 168, 1, 20), v6, V4(127, 0, 0, 5), V4(8, 8, 8, 8), V4(10, 0, 0, 1)}},
      {"w-eth0", true, false, {V4(10, 9, 9, 9)}},
      {"eth1", false, false, {V4(10, 8, 8, 8)}},
      {"eth2", true, false, {V4(172, 20, 0, 1)}},
  };
  EXPECT_EQ(yipv4::IntranetAddresses(interfaces).ToVector(),
            (std::vector<std::string>{"192.168.1.20", "10.0.0.1", "172.20.0.1"}));
  EXPECT_TRUE(yipv4::IntranetAddresses({{"lo", true, true, {V4(127, 0, 0, 1)}}}).Empty());
}

TEST(GetIntranetIpArray, ListsThisMachinesIntranetAddresses) {
  auto [ips, err] = yipv4::GetIntranetIpArray();
  EXPECT_EQ(err, nullptr);
  for (const std::string& ip : ips) {
    EXPECT_TRUE(yipv4::IsIntranet(ip)) << ip;
    EXPECT_NE(ip, "127.0.0.1");
  }
}

}  // namespace
