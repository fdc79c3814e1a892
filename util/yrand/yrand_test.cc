#include "util/yrand/yrand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace yrand {
namespace {

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

TEST(Draws, BoundsGivenBackWithoutADraw) {
  EXPECT_EQ(Intn(0), 0);
  EXPECT_EQ(Intn(-5), -5);
  EXPECT_EQ(N(5, 5), 5);
  EXPECT_EQ(N(7, 3), 7);
  EXPECT_EQ(N(0, 0), 0);
  EXPECT_EQ(D(ytime::Duration(7), ytime::Duration(3)), ytime::Duration(7));
}

// Every value of a small range appears, and nothing outside it.
TEST(Draws, SmallRangesAreCoveredAndBounded) {
  std::set<std::int64_t> intn, n;
  for (int i = 0; i < 2000; ++i) {
    const rt::Int a = Intn(7);
    ASSERT_TRUE(a >= 0 && a < 7) << a;
    intn.insert(a);
    const rt::Int b = N(-3, 3);
    ASSERT_TRUE(b >= -3 && b <= 3) << b;
    n.insert(b);
  }
  EXPECT_EQ(intn.size(), 7u);
  EXPECT_EQ(n.size(), 7u);
}

// Ranges wider than one 32-bit number reach past 2^32; the widest ranges
// stay inside their bounds.
TEST(Draws, WideRanges) {
  constexpr std::int64_t k2to32 = std::int64_t{1} << 32;
  struct Case {
    const char* name;
    std::int64_t low, high;
  };
  const Case cases[] = {
      {"N up to 2^40", 0, std::int64_t{1} << 40},
      {"N over all of int64", kInt64Min, kInt64Max},
      {"N over the negative half", kInt64Min, -1},
      {"N from -2^62 to 2^62", -(std::int64_t{1} << 62), std::int64_t{1} << 62},
  };
  for (const Case& c : cases) {
    bool wide = false;
    for (int i = 0; i < 200; ++i) {
      const std::int64_t v = N(c.low, c.high);
      ASSERT_TRUE(v >= c.low && v <= c.high) << c.name << ": " << v;
      wide |= static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(c.low) > k2to32;
    }
    EXPECT_TRUE(wide) << c.name;
  }
  bool intn_wide = false, d_wide = false;
  for (int i = 0; i < 200; ++i) {
    const rt::Int v = Intn(kInt64Max);
    ASSERT_GE(v, 0);
    intn_wide |= v > k2to32;
    // Nanoseconds from 1ns to 10s: the step stays 1ns.
    const ytime::Duration d = D(ytime::Duration(1), ytime::Duration(10'000'000'000));
    ASSERT_TRUE(d >= 1 && d <= 10'000'000'000) << d.v;
    d_wide |= d > k2to32;
  }
  EXPECT_TRUE(intn_wide);
  EXPECT_TRUE(d_wide);
}

// A bound of 3 * 2^30 taken modulo from 32 bits gives values below 2^30
// half of the time instead of a third.
TEST(Draws, NoModuloBias) {
  constexpr std::int64_t kBound = std::int64_t{3} << 30;
  int low = 0;
  for (int i = 0; i < 3000; ++i) low += Intn(kBound) < (std::int64_t{1} << 30);
  EXPECT_GT(low, 750);
  EXPECT_LT(low, 1250);
}

TEST(Draws, SpansCountInStepsOfMin) {
  std::set<std::int64_t> seen;
  for (int i = 0; i < 1000; ++i) {
    const ytime::Duration d = D(ytime::Duration(500'000'000), ytime::Duration(1'500'000'000));
    ASSERT_TRUE(d >= 500'000'000 && d <= 1'500'000'000) << d.v;
    ASSERT_EQ(d % 100'000'000, 0) << d.v;
    seen.insert(d);
  }
  EXPECT_EQ(seen.size(), 11u);
  // The upper end is max rounded down to the step: 20 to 35 in steps of 10.
  for (int i = 0; i < 100; ++i) {
    const std::int64_t d = D(ytime::Duration(20), ytime::Duration(35));
    ASSERT_TRUE(d == 20 || d == 30) << d;
  }
}

TEST(Draws, Bytes) {
  EXPECT_TRUE(B(0).IsNil());
  EXPECT_TRUE(B(-1).IsNil());
  for (const std::int64_t n : {1, 4, 6, 1023, 1025, 5000}) {
    const rt::Bytes b = B(n);
    EXPECT_EQ(b.Len(), static_cast<std::size_t>(n));
  }
  // Every byte value turns up in enough bytes: the pieces are laid out whole.
  const rt::Bytes b = B(20000);
  std::set<std::uint8_t> values(b.begin(), b.end());
  EXPECT_EQ(values.size(), 256u);
}

TEST(Draws, Perm) {
  EXPECT_EQ(Perm(0).Len(), 0u);
  EXPECT_EQ(Perm(-2).Len(), 0u);
  std::set<std::vector<std::int64_t>> orders;
  // 2000 draws miss one of the 24 orders with a chance below 1e-35.
  for (int i = 0; i < 2000; ++i) {
    const rt::Slice<rt::Int> p = Perm(4);
    std::vector<std::int64_t> order(p.begin(), p.end());
    std::multiset<std::int64_t> members(order.begin(), order.end());
    ASSERT_EQ(members, (std::multiset<std::int64_t>{0, 1, 2, 3}));
    orders.insert(order);
  }
  EXPECT_EQ(orders.size(), 24u);
}

// Eight tasks drawing at once stay in range, and no two draws share bytes:
// 16-byte draws never repeat.
TEST(Draws, EightThreadsShareNoPieces) {
  constexpr int kThreads = 8, kDraws = 5000;
  std::vector<std::vector<std::string>> drawn(kThreads);
  std::vector<std::set<std::int64_t>> small(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kDraws; ++i) {
        drawn[t].push_back(rt::ToString(B(16)));
        small[t].insert(N(1, 6));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<std::string> all;
  for (int t = 0; t < kThreads; ++t) {
    all.insert(drawn[t].begin(), drawn[t].end());
    EXPECT_EQ(small[t], (std::set<std::int64_t>{1, 2, 3, 4, 5, 6}));
  }
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kDraws));
}

}  // namespace
}  // namespace yrand
