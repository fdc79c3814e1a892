/*
 * Checks the byte layout of ids with a fixed clock and fixed random words, so every byte can be
 * predicted, and then the uniqueness of ids from the real maker across threads.
 */
#include "internal/tracing/tracing.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

// Plain shared state read by FixedClock: a test that checks time bytes must set it first.
std::int64_t fixed_nanos = 0;
std::int64_t FixedClock() { return fixed_nanos; }
std::uint32_t FixedRandom() { return 0x11223344u; }
std::uint32_t AllOnes() { return 0xFFFFFFFFu; }

TEST(TraceID, LaysOutTimeSequenceAndRandomBytesLittleEndian) {
  fixed_nanos = 0x0102030405060708;
  tracing::IDMaker maker(FixedClock, FixedRandom, 41);
  const tracing::TraceID id = maker.NewTraceID();
  EXPECT_EQ(id, (tracing::TraceID{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  //
                                  42, 0, 0, 0,                                     //
                                  0x44, 0x33, 0x22, 0x11}));
  // The same nanosecond: only the sequence tells them apart.
  const tracing::TraceID next = maker.NewTraceID();
  EXPECT_EQ(next[8], 43);
  EXPECT_TRUE(std::equal(id.begin(), id.begin() + 8, next.begin()));
}

TEST(TraceID, SequenceWrapsAtTheLimitAndStartsBelowIt) {
  tracing::IDMaker maker(FixedClock, FixedRandom, 2147483647);
  const tracing::TraceID id = maker.NewTraceID();
  // One past 2147483647 is 0x80000000, whose highest byte comes last in little-endian order.
  EXPECT_EQ(std::vector<int>(id.begin() + 8, id.begin() + 12), (std::vector<int>{0x00, 0x00, 0x00, 0x80}));
  // 4294967295 modulo 2147483647 is 1.
  tracing::IDMaker random_start(FixedClock, AllOnes);
  // The sequence starts at 1, and the first id carries the start plus one.
  EXPECT_EQ(random_start.NewTraceID()[8], 2);
}

TEST(SpanID, LaysOutLowMicrosecondBytesAndRandomBytes) {
  // The 999 nanoseconds vanish in the division by 1000, and 0x77 lies above the four bytes kept.
  fixed_nanos = (0x77AABBCCDDLL * 1000) + 999;
  tracing::IDMaker maker(FixedClock, FixedRandom, 0);
  EXPECT_EQ(maker.NewSpanID(), (tracing::SpanID{0xDD, 0xCC, 0xBB, 0xAA, 0x44, 0x33, 0x22, 0x11}));
  auto [trace, span] = maker.NewIDs();
  // Still 1 after an earlier span id, since span ids do not use up the sequence.
  EXPECT_EQ(trace[8], 1);
  EXPECT_EQ(span[0], 0xDD);
}

TEST(DefaultMaker, GivesDistinctIdsAcrossThreads) {
  // Sized up front, so each thread appends to its own vector and no lock is needed.
  std::vector<std::vector<tracing::TraceID>> made(8);
  std::vector<std::thread> threads;
  for (auto& out : made) {
    threads.emplace_back([&out] {
      for (int i = 0; i < 1000; ++i) out.push_back(tracing::NewTraceID());
    });
  }
  for (auto& t : threads) t.join();
  std::set<tracing::TraceID> all;
  for (const auto& out : made) all.insert(out.begin(), out.end());
  // A set drops duplicates, so 8 times 1000 entries means that no id repeated.
  EXPECT_EQ(all.size(), 8000u);
  EXPECT_NE(tracing::NewSpanID(), tracing::NewSpanID());
}

}  // namespace
