// The framework's trace and span ids. A trace id is the time in
// nanoseconds (little-endian), a process-wide sequence number
// (little-endian) and four random bytes; a span id is the low four bytes of
// the time in microseconds and four random bytes. Making one takes no lock.
//
//   tracing::TraceID t = tracing::NewTraceID();
//   auto [trace, span] = tracing::NewIDs();
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

namespace tracing {

using TraceID = std::array<std::uint8_t, 16>;
using SpanID = std::array<std::uint8_t, 8>;

// The sources an id maker reads: the time in nanoseconds since the Unix
// epoch, and four random bytes.
using NanoClock = std::int64_t (*)();
using RandomWord = std::uint32_t (*)();

// The system clock, and four bytes of the system's cryptographic random
// source (read in blocks into a buffer of the calling thread).
std::int64_t SystemNanos();
std::uint32_t SystemRandomWord();

class IDMaker {
 public:
  // The sequence starts at a random number from 0 to 2147483646.
  IDMaker(NanoClock clock, RandomWord random);
  // The sequence starts at start: the first trace id carries start + 1.
  IDMaker(NanoClock clock, RandomWord random, std::int32_t start);

  TraceID NewTraceID();
  SpanID NewSpanID();
  // A trace id, then a span id.
  std::pair<TraceID, SpanID> NewIDs();

 private:
  NanoClock clock_;
  RandomWord random_;
  // Wraps around at the 32-bit limit (C++20 atomics of signed types wrap).
  std::atomic<std::int32_t> sequence_;
};

// The process's maker, over the system clock and random source.
IDMaker& DefaultMaker();

inline TraceID NewTraceID() { return DefaultMaker().NewTraceID(); }
inline SpanID NewSpanID() { return DefaultMaker().NewSpanID(); }
inline std::pair<TraceID, SpanID> NewIDs() { return DefaultMaker().NewIDs(); }

}  // namespace tracing
