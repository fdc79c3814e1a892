/*
 * Builds trace and span ids from a clock, a random source and an atomic sequence. The sources are
 * plain function pointers, so a caller can supply fixed ones; DefaultMaker joins the system's.
 */
#include "internal/tracing/tracing.h"

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace tracing {
namespace {

template <std::size_t N>
void PutLittleEndian(std::uint8_t* out, std::uint64_t v) {
  for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::int64_t SystemNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::uint32_t SystemRandomWord() {
  // One system call per 64 ids; getrandom does not block once the kernel's
  // pool is ready, which it is long before any program of ours runs.
  thread_local std::uint32_t block[64];
  // Starts as used up, so a thread's first call fills the block.
  thread_local std::size_t next = sizeof block / sizeof block[0];
  if (next == sizeof block / sizeof block[0]) {
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(block);
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from what it has.
    while (got < sizeof block) {
      const ssize_t n = ::getrandom(bytes + got, sizeof block - got, 0);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (errno != EINTR) {
        break;
      }
    }
    next = 0;
  }
  return block[next++];
}

IDMaker::IDMaker(NanoClock clock, RandomWord random)
    : IDMaker(clock, random, static_cast<std::int32_t>(random() % 2147483647u)) {}

IDMaker::IDMaker(NanoClock clock, RandomWord random, std::int32_t start)
    : clock_(clock), random_(random), sequence_(start) {}

TraceID IDMaker::NewTraceID() {
  TraceID id;
  PutLittleEndian<8>(id.data(), static_cast<std::uint64_t>(clock_()));
  // fetch_add returns the old value, hence the + 1. Adding after the cast to unsigned avoids
  // signed overflow: 2147483647 becomes 0x80000000.
  const std::uint32_t seq = static_cast<std::uint32_t>(sequence_.fetch_add(1, std::memory_order_relaxed)) + 1u;
  PutLittleEndian<4>(id.data() + 8, seq);
  PutLittleEndian<4>(id.data() + 12, random_());
  return id;
}

SpanID IDMaker::NewSpanID() {
  SpanID id;
  // Only the low 32 bits are kept, so this half repeats after about 71 minutes.
  PutLittleEndian<4>(id.data(), static_cast<std::uint64_t>(clock_() / 1000));
  PutLittleEndian<4>(id.data() + 4, random_());
  return id;
}

std::pair<TraceID, SpanID> IDMaker::NewIDs() {
  TraceID trace = NewTraceID();
  return {trace, NewSpanID()};
}

IDMaker& DefaultMaker() {
  // Never deleted, so ids can still be made while static objects are destroyed at exit.
  static IDMaker* maker = new IDMaker(SystemNanos, SystemRandomWord);
  return *maker;
}

}  // namespace tracing
