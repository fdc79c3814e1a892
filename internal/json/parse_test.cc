#include "internal/json/parse.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

// The double std::from_chars reads, the correctly rounded one.
double Reference(const std::string& s) {
  double want = 0;
  std::from_chars(s.data(), s.data() + s.size(), want);
  return want;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Decimals of every shape a JSON number takes, short and long, read as
// float64: each must be the correctly rounded double.
TEST(ParseFloat, DecimalsAreCorrectlyRounded) {
  std::mt19937_64 rng(42);
  for (int i = 0; i < 200000; ++i) {
    std::string s = std::to_string(rng() % 1000000000000000000ull >> (rng() % 60));  // up to 18 digits
    if (s.size() > 1 && rng() % 2) s.insert(1 + rng() % (s.size() - 1), ".");
    if (rng() % 2) s += (rng() % 2 ? "e" : "E") + std::string(rng() % 2 ? "-" : "+") + std::to_string(rng() % 40);
    double got = 0;
    ASSERT_EQ(json::detail::ParseFloat(s, 64, &got), json::detail::ParseStatus::kOk) << s;
    ASSERT_TRUE(SameBits(got, Reference(s))) << s;
    ASSERT_EQ(json::detail::ParseFloat("-" + s, 64, &got), json::detail::ParseStatus::kOk) << s;
    ASSERT_TRUE(SameBits(got, -Reference(s))) << "-" << s;
  }
  double zero = 1;
  ASSERT_EQ(json::detail::ParseFloat("-0", 64, &zero), json::detail::ParseStatus::kOk);
  EXPECT_TRUE(std::signbit(zero));
}

}  // namespace
