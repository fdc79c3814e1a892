/*
 * Checks stack capture and resolution against line numbers that the tests take from __LINE__ at
 * the very calls they make. CaptureHere is the fixed, never-inlined frame that most tests capture
 * through, and CaptureInlined is its counterpart that must dissolve into its caller. Recorded
 * addresses go through ResolveStack, whose last frame is the function that physically holds the
 * address. The expected names and lines need debug information in the test binary.
 */
#include "internal/rt/stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// The line of the CaptureStack call in CaptureHere, counted from this one. Adding or removing a
// line between the two breaks the tests that compare against it.
constexpr int capture_line = __LINE__ + 3;

[[gnu::noinline]] int CaptureHere(std::uintptr_t* pcs, int max, int skip) {
  int n = rt::CaptureStack(pcs, max, skip);
  asm volatile("");  // keeps the call above from becoming a jump
  return n;
}

int inline_line = 0;

[[gnu::always_inline]] inline int CaptureInlined(std::uintptr_t* pcs) {
  // Both statements share one line so that __LINE__ is also the line of the call.
  inline_line = __LINE__; return rt::CaptureStack(pcs, 64, 0);
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Stack, SkipSelectsTheFirstRecordedFrame) {
  std::array<std::uintptr_t, 64> pcs{};
  const int n0 = CaptureHere(pcs.data(), 64, 0);
  ASSERT_GT(n0, 1);
  auto inner = rt::ResolveStack(pcs[0]);
  ASSERT_FALSE(inner.empty());
  EXPECT_TRUE(EndsWith(inner.back().file, "internal/rt/stack_test.cc")) << inner.back().file;
  EXPECT_EQ(inner.back().line, capture_line);
  EXPECT_EQ(inner.back().function, "(anonymous namespace)::CaptureHere(unsigned long*, int, int)");

  // One more skip drops CaptureHere itself, so the first address now lies in this test body. The
  // count falls by exactly one only while the whole stack fits in 64 entries.
  const int call_line = __LINE__; const int n1 = CaptureHere(pcs.data(), 64, 1);
  EXPECT_EQ(n1, n0 - 1);
  auto outer = rt::ResolveStack(pcs[0]);
  ASSERT_FALSE(outer.empty());
  EXPECT_EQ(outer.back().line, call_line);
  EXPECT_EQ(outer.back().function, "(anonymous namespace)::Stack_SkipSelectsTheFirstRecordedFrame_Test::TestBody()");
}

TEST(Stack, InlinedCallsAreExpanded) {
  std::array<std::uintptr_t, 64> pcs{};
  const int call_line = __LINE__; ASSERT_GT(CaptureInlined(pcs.data()), 0);
  auto frames = rt::ResolveStack(pcs[0]);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].line, inline_line);
  // An inlined call keeps the bare name from the debug information; only the last frame takes the
  // full name from the symbol table.
  EXPECT_EQ(frames[0].function, "CaptureInlined");
  EXPECT_EQ(frames[1].line, call_line);
  EXPECT_EQ(frames[1].function, "(anonymous namespace)::Stack_InlinedCallsAreExpanded_Test::TestBody()");
}

TEST(Stack, CaptureStopsAtMax) {
  std::array<std::uintptr_t, 4> pcs{};
  EXPECT_EQ(CaptureHere(pcs.data(), 2, 0), 2);
  // The array starts zeroed, so a zero here shows that nothing was written past max.
  EXPECT_EQ(pcs[2], 0u);
}

TEST(Stack, LargeCapturesAndSkipsAgreeWithSmallOnes) {
  // Up to 128 frames are taken through libunwind's buffer, more through
  // GCC's unwinder; both must record the same frames.
  std::vector<std::vector<std::uintptr_t>> captures;
  // One frame is added for CaptureStack itself: 64 + 1 fits the 128-entry buffer, 300 + 1 does
  // not. Both captures come from the same call below, so even their return addresses must match.
  for (int max : {64, 300}) {
    std::vector<std::uintptr_t> pcs(static_cast<std::size_t>(max));
    // The capture runs before the resize, which then cuts the unused zeros so that only recorded
    // frames are compared.
    pcs.resize(static_cast<std::size_t>(CaptureHere(pcs.data(), max, 0)));
    captures.push_back(pcs);
  }
  ASSERT_GT(captures[0].size(), 2u);
  EXPECT_EQ(captures[0], captures[1]);

  std::array<std::uintptr_t, 64> deep{};
  EXPECT_EQ(CaptureHere(deep.data(), 64, 200), 0);
  // The largest skip plus one no longer fits an int; CaptureStack adds them as long long, so the
  // skip stays positive and outlasts the stack.
  EXPECT_EQ(CaptureHere(deep.data(), 64, std::numeric_limits<int>::max()), 0);
  // A negative skip counts as 0.
  EXPECT_EQ(rt::CaptureStack(deep.data(), 1, -5), 1);
}

TEST(Stack, ThreadsThatCaptureAndExit) {
  // Each thread captures many times and then exits, so whatever the capture
  // keeps per thread is made, used and released on every one of them.
  constexpr int kThreads = 8;
  std::vector<std::vector<rt::StackFrame>> first_frames(kThreads);
  for (int round = 0; round < 2; ++round) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // Each thread writes only its own slot, and the slots are read after the joins, so no lock
      // is needed. A failed ASSERT leaves just this lambda, not the test.
      threads.emplace_back([&first_frames, t] {
        std::array<std::uintptr_t, 64> pcs{};
        for (int i = 0; i < 100; ++i) ASSERT_GT(CaptureHere(pcs.data(), 64, 0), 0);
        first_frames[t] = rt::ResolveStack(pcs[0]);
      });
    }
    for (std::thread& th : threads) th.join();
  }
  for (const auto& frames : first_frames) {
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().line, capture_line);
  }
}

// Every function named on the whole stack of the calling thread.
std::vector<std::string> FunctionsOnThisStack() {
  std::vector<std::uintptr_t> pcs(1000);
  pcs.resize(static_cast<std::size_t>(rt::CaptureStack(pcs.data(), 1000, 0)));
  std::vector<std::string> names;
  for (std::uintptr_t pc : pcs) {
    for (const rt::StackFrame& f : rt::ResolveStack(pc)) names.push_back(f.function);
  }
  return names;
}

TEST(Stack, TheCLibrarysStartUpFramesAreLeftOut) {
  std::vector<std::string> on_thread;
  std::thread([&on_thread] { on_thread = FunctionsOnThisStack(); }).join();
  // The main thread and a created thread begin in different start-up functions, so both stacks are
  // checked. The test for emptiness keeps a resolver that drops everything from passing.
  for (const auto& names : {FunctionsOnThisStack(), on_thread}) {
    ASSERT_FALSE(names.empty());
    for (const char* start_up : {"_start", "__libc_start_main", "__libc_start_call_main", "start_thread", "clone3"}) {
      EXPECT_EQ(std::count(names.begin(), names.end(), start_up), 0) << start_up;
    }
  }
}

TEST(Stack, AddressesWithoutFileInformationResolveToNothing) {
  static const int data = 0;
  EXPECT_TRUE(rt::ResolveStack(0).empty());
  // The address of a variable lies outside any function. One is added because ResolveStack looks
  // up the address minus one.
  EXPECT_TRUE(rt::ResolveStack(reinterpret_cast<std::uintptr_t>(&data) + 1).empty());
}

TEST(Stack, EachAddressIsLookedUpOnce) {
  std::array<std::uintptr_t, 4> pcs{};
  const int n = rt::CaptureStack(pcs.data(), 4, 0);
  ASSERT_GT(n, 0);
  const std::vector<rt::StackFrame> first = rt::ResolveStack(pcs[0]);
  ASSERT_FALSE(first.empty());
  // Read after the first resolution, which may itself raise the count. The counter serves the
  // whole process, so no other thread may resolve addresses during the loop.
  const std::uint64_t before = rt::detail::StackResolutions();
  for (int i = 0; i < 3; ++i) {
    const std::vector<rt::StackFrame> again = rt::ResolveStack(pcs[0]);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t f = 0; f < first.size(); ++f) {
      EXPECT_EQ(again[f].function, first[f].function);
      EXPECT_EQ(again[f].file, first[f].file);
      EXPECT_EQ(again[f].line, first[f].line);
    }
  }
  EXPECT_EQ(rt::detail::StackResolutions(), before);
}

}  // namespace
