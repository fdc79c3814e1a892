/*
 * Checks the text form on fixed bytes, then compares GetMacArray with what the kernel publishes
 * under /sys/class/net. The expected list is thus read from the machine that runs the test.
 */
#include "net/yipv4/mac.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace yipv4 {
namespace {

TEST(HardwareAddrText, BytesAsLowerCaseHexPairs) {
  const std::uint8_t addr[] = {0, 26, 43, 60, 77, 94};
  EXPECT_EQ(detail::HardwareAddrText(addr), "00:1a:2b:3c:4d:5e");
  const std::uint8_t one[] = {0xFF};
  EXPECT_EQ(detail::HardwareAddrText(one), "ff");
  EXPECT_EQ(detail::HardwareAddrText({}), "");
}

// A file that cannot be read gives an empty text, which the test below treats as a link without an
// address.
std::string ReadLine(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The kernel's own listing under /sys/class/net, in interface-index order,
// leaving out the links whose address is empty or all zeros.
TEST(GetMacArray, MatchesTheKernelsLinkTable) {
  // Directory entries come in no fixed order; the ordered map sorts them by interface index, the
  // order GetMacArray is expected to follow.
  std::map<int, std::string> by_index;
  for (const auto& link : std::filesystem::directory_iterator("/sys/class/net")) {
    const std::string addr = ReadLine(link.path() / "address");
    // Colons are passed over, so "00:00:00:00:00:00" counts as all zeros.
    if (addr.empty() || std::all_of(addr.begin(), addr.end(), [](char c) { return c == '0' || c == ':'; })) continue;
    by_index[std::stoi(ReadLine(link.path() / "ifindex"))] = addr;
  }
  rt::Strings want;
  for (const auto& [index, addr] : by_index) want.Append(addr);

  auto [macs, err] = GetMacArray();
  ASSERT_EQ(err, nullptr) << err->Error();
  EXPECT_EQ(macs, want);
}

}  // namespace
}  // namespace yipv4
