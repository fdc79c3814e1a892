/*
 * Checks the ids that S makes and the helpers that build their fields. From the left, an id holds
 * the hashes of its data parts, or without parts the machine and process fields, then 12
 * characters of time, 3 of sequence and a tail that fills it up to 32. The tests cut ids at these
 * positions, so a change of a field width has to be made here too. The sequence counts per
 * process, so its start is checked in a child process.
 */
#include "util/yuid/yuid.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "internal/testutil/testutil.h"
#include "net/yipv4/mac.h"
#include "util/yuid/fields.h"

namespace yuid {
namespace {

std::uint64_t NowNanos() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

// An empty text passes too, so the length needs a check of its own.
bool AllInAlphabet(std::string_view s) { return s.find_first_not_of(detail::kAlphabet) == std::string_view::npos; }

// Digits are base 36, the highest first, and zeros fill the right end. So 1 and 36 (written 10)
// both give 100 at width 3: a field alone does not always tell its number.
TEST(Fields, DigitsFromTheStartThenZeros) {
  struct Case {
    std::uint64_t n;
    std::size_t width;
    const char* field;
  };
  const Case cases[] = {
      {0, 3, "000"},  {1, 3, "100"},     {36, 3, "100"},    {35, 3, "z00"},
      {46655, 3, "zzz"}, {46656, 3, "100"},  // a fourth digit is dropped
      {1, 7, "1000000"}, {std::uint64_t(-1), 13, "3w5e11264sgsf"},
  };
  for (const Case& c : cases) EXPECT_EQ(detail::Field(c.n, c.width), c.field) << c.n;
}

// Each step multiplies the hash so far by 65599 and adds the next byte: {1, 2} gives 1 * 65599 + 2
// = 65601.
TEST(Fields, Hash) {
  const std::uint8_t one[] = {1};
  EXPECT_EQ(detail::Hash(one), 1u);
  const std::uint8_t two[] = {1, 2};
  EXPECT_EQ(detail::Hash(two), 65601u);
  const std::uint8_t wraps[] = {0xFF, 0xFF, 0xFF};  // (255 * 65599 + 255) * 65599 + 255 mod 2^32
  EXPECT_EQ(detail::Hash(wraps), static_cast<std::uint32_t>((255ull * 65599 + 255) * 65599 + 255));
  EXPECT_EQ(detail::Hash({}), 0u);
}

TEST(Fields, MachineAndProcessParts) {
  auto [macs, err] = yipv4::GetMacArray();
  ASSERT_EQ(err, nullptr);
  // The hash depends on byte order, so the addresses are joined in the order GetMacArray lists
  // them.
  std::string joined;
  for (const std::string& mac : macs) joined += mac;
  EXPECT_EQ(detail::MachinePart(),
            macs.Empty() ? "0000000" : detail::Field(detail::Hash(rt::BytesOf(joined)), 7));
  EXPECT_EQ(detail::ProcessPart(), detail::Field(static_cast<std::uint64_t>(getpid()), 4));
}

// The field positions of each case, and the time field read back.
TEST(S, Layout) {
  const rt::Bytes one = {1};
  const rt::Bytes name = rt::BytesOf("orders");
  const std::string one_hash = detail::Field(1, 7);
  const std::string name_hash = detail::Field(detail::Hash(rt::BytesOf("orders")), 7);
  struct Case {
    const char* name;
    std::vector<rt::Bytes> parts;
    std::string prefix;  // what comes before the time
  };
  // A list with only an empty part is not the same as no parts: it gets neither a hash nor the
  // machine and process fields, and the id starts with the time.
  const Case cases[] = {
      {"no parts", {}, detail::MachinePart() + detail::ProcessPart()},
      {"one part", {one}, one_hash},
      {"empty and non-empty", {rt::Bytes(), one}, one_hash},
      {"two parts", {name, one}, name_hash + one_hash},
      {"only an empty part", {rt::Bytes()}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t before = NowNanos();
    const std::string id = S(std::span<const rt::Bytes>(c.parts));
    const std::uint64_t after = NowNanos();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_TRUE(AllInAlphabet(id)) << id;
    EXPECT_EQ(id.substr(0, c.prefix.size()), c.prefix);
    // Reading back works because the nanoseconds have exactly 12 base 36 digits while they lie
    // between 36^11 (about 1.3e17) and 36^12 (about 4.7e18): no filling zero, no dropped digit.
    const std::uint64_t time = std::strtoull(id.substr(c.prefix.size(), 12).c_str(), nullptr, 36);
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
  }
  EXPECT_EQ(S(one).substr(0, 7), "1000000");
  EXPECT_EQ(S(name, one).substr(0, 14), name_hash + one_hash);
}

// In a fresh process the sequence counts from 1: fields 100, then 200.
TEST(S, SequenceChild) {
  if (!testutil::InChild("S.SequenceChild")) GTEST_SKIP() << "runs as a child of S.Sequence";
  const std::string first = S(), second = S();
  // Without parts the prefix takes 7 + 4 characters and the time 12, so the sequence starts at 23
  // and the tail at 26.
  EXPECT_EQ(first.substr(23, 3), "100");
  EXPECT_EQ(second.substr(23, 3), "200");
  EXPECT_NE(first.substr(26), second.substr(26));
}
TEST(S, Sequence) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("S.SequenceChild", {});
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(S, ThreeDataPartsPanic) {
  const rt::Bytes part = {1};
  try {
    (void)S(part, part, part);
    FAIL() << "no panic";
  } catch (const rt::Panic& p) {
    const rt::error err = p.value().AsError();
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->Error(), "too many data parts, it should be no more than 2 parts");
    EXPECT_EQ(yerror::Code(err), ycode::CodeInvalidParameter);
  }
}

TEST(S, EightThreadsMakeDistinctIds) {
  constexpr int kThreads = 8, kIds = 2000;
  std::vector<std::vector<std::string>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread appends to its own list and the outer vector keeps its size, so no lock is
      // needed.
      for (int i = 0; i < kIds; ++i) ids[t].push_back(S());
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<std::string> all;
  for (const auto& list : ids) all.insert(list.begin(), list.end());
  // The set merges equal ids, so a single repeat would leave fewer than 16000.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kIds));
}

}  // namespace
}  // namespace yuid
