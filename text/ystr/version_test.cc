/*
 * Checks the two version comparisons with tables of version pairs and the sign expected for each.
 * The rows cover padding of shorter versions, blanks and a leading "v", elements that are no
 * numbers and, for Go modules, pseudo-versions and "+incompatible".
 */
#include <gtest/gtest.h>

#include "text/ystr/ystr.h"

namespace ystr {
namespace {

struct VersionCase {
  const char* a;
  const char* b;
  int want;
};

// "v1.12.2-0.20200413165638-669a8b1def11" loses its hash and splits into 1, 12, 2, 0,
// 20200413165638. "v1.12.2" is padded with zeros, so the first difference is at index 4, where the
// sign is turned round and gives -1.
TEST(CompareVersionGo, Table) {
  const VersionCase cases[] = {
      {"v2.5.0", "2.5", 0},
      {"v1.0", "1.0.0", 0},
      {"1.10.0", "1.9.0", 1},
      {"1.9.0", "1.10.0", -1},
      {" v1.2.3\n", "v1.2.3", 0},
      {"1.0.0-rc1", "1.0.0", 0},  // one "-": rc1 counts 0
      {"4.20.1+incompatible", "4.20.1", -1},
      {"4.20.1", "4.20.1+incompatible", 1},
      {"4.20.1+incompatible", "4.20.1+incompatible", 0},
      {"5.0.0+incompatible", "4.20.1", 1},
      {"v1.12.2-0.20200413165638-669a8b1def11", "v1.12.2", -1},
      {"v1.12.2", "v1.12.2-0.20200413165638-669a8b1def11", 1},
      {"v1.12.3-0.20200413165638-669a8b1def11", "v1.12.2", 1},
      {"v1.12.2-0.20200413165638-669a8b1def11", "v1.12.2-0.20200501000000-aaaaaaaaaaaa", -1},
      {"v1.12.2-0.20200413165638-669a8b1def11", "v1.12.2-0.20200413165638-ffffffffffff", 0},
      {"v0.0.0-20200413165638-669a8b1def11", "v0.0.1", -1},
      {"1.0x10", "1.16", 0},  // elements read as numbers, hexadecimal too
      {"", "0.0", 0},
  };
  for (const VersionCase& c : cases) EXPECT_EQ(CompareVersionGo(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

TEST(CompareVersion, Table) {
  const VersionCase cases[] = {
      {"v2.5.0", "2.5", 0},
      {"1.10.0", "1.9.0", 1},
      {"v0.9", "v1.0", -1},
      {"1.2.3.4", "1.2.3", 1},
      {"1.a", "1.0", 0},
      {"", "", 0},
  };
  for (const VersionCase& c : cases) EXPECT_EQ(CompareVersion(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace ystr
