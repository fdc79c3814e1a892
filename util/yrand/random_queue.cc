// The queue of random pieces and the task that fills it.
//
// The queue is a ring of 10000 pieces with two counters: tail (pieces ever
// put) is written by the producer only, head (pieces ever taken) by the
// takers. A taker reads the pieces at head, then claims them by moving head
// on with one compare-and-swap; the producer writes a slot again only after
// head has passed it, so what a successful taker read is what was put
// there. Waiting happens only on the slow paths: a taker finding too few
// pieces spins a little and then sleeps on a condition variable, the
// producer finding too little room sleeps until ten blocks fit; the other
// side looks at a counter or a mark after each step and wakes the sleeper
// only when there is one.

#include "util/yrand/random_queue.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "internal/rt/panic.h"
#include "internal/rt/task.h"

namespace yrand::detail {
namespace {

constexpr std::size_t kBlockBytes = kBlockPieces * 4;
// Rounds of a short pause before a taker sleeps: a block arrives every few
// microseconds while the producer is running.
constexpr int kSpinRounds = 4096;
// Most pauses a taker makes after losing the race for head.
constexpr int kMaxBackoff = 256;
// A producer finding the queue full sleeps until this much room is free, so
// that waking it (a system call for the taker that does it) is paid once
// for several blocks rather than for each.
constexpr std::size_t kRefillRoom = 10 * kBlockPieces;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

class PieceQueue {
 public:
  void Take(std::uint32_t* out, std::size_t n) {
    // Acquiring head makes the tail read after it at least as new.
    std::uint64_t head = head_.load(std::memory_order_acquire);
    for (int backoff = 1;; backoff = std::min(2 * backoff, kMaxBackoff)) {
      const std::uint64_t tail = tail_.load(std::memory_order_acquire);
      if (tail - head < n) {
        WaitForPieces(tail);
        head = head_.load(std::memory_order_acquire);
        continue;
      }
      for (std::size_t i = 0; i < n; ++i) out[i] = slots_[(head + i) % kQueuePieces].load(std::memory_order_relaxed);
      if (head_.compare_exchange_weak(head, head + n, std::memory_order_seq_cst, std::memory_order_acquire)) break;
      // Another taker was first: step back a little so that the takers do
      // not keep stealing head's cache line from each other.
      for (int i = 0; i < backoff; ++i) CpuRelax();
    }
    const std::uint64_t wake_at = producer_wake_at_.load(std::memory_order_seq_cst);
    if (wake_at != 0 && head + n >= wake_at) {
      std::lock_guard<std::mutex> lock(mu_);
      drained_.notify_one();
    }
  }

  void Put(const std::uint32_t* pieces, std::size_t n) {
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    if (kQueuePieces - (tail - head_.load(std::memory_order_acquire)) < n) WaitForRoom(tail);
    for (std::size_t i = 0; i < n; ++i) slots_[(tail + i) % kQueuePieces].store(pieces[i], std::memory_order_relaxed);
    tail_.store(tail + n, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (waiting_takers_.load(std::memory_order_relaxed) > 0) {
      std::lock_guard<std::mutex> lock(mu_);
      filled_.notify_all();
    }
  }

 private:
  // Returns once tail has moved past seen.
  void WaitForPieces(std::uint64_t seen) {
    for (int i = 0; i < kSpinRounds; ++i) {
      if (tail_.load(std::memory_order_acquire) != seen) return;
      CpuRelax();
    }
    std::unique_lock<std::mutex> lock(mu_);
    waiting_takers_.fetch_add(1, std::memory_order_seq_cst);
    filled_.wait(lock, [&] { return tail_.load(std::memory_order_seq_cst) != seen; });
    waiting_takers_.fetch_sub(1, std::memory_order_relaxed);
  }

  // Returns once there is room for kRefillRoom pieces after tail. The
  // producer sleeps at once: the queue is nearly full, and a producer
  // spinning on head would take its cache line from every taker.
  void WaitForRoom(std::uint64_t tail) {
    const std::uint64_t wake_at = tail + kRefillRoom - kQueuePieces;
    std::unique_lock<std::mutex> lock(mu_);
    producer_wake_at_.store(wake_at, std::memory_order_seq_cst);
    drained_.wait(lock, [&] { return head_.load(std::memory_order_seq_cst) >= wake_at; });
    producer_wake_at_.store(0, std::memory_order_relaxed);
  }

  alignas(64) std::atomic<std::uint64_t> head_{0};
  alignas(64) std::atomic<std::uint64_t> tail_{0};
  // The head the sleeping producer waits for; 0 while it is not sleeping.
  alignas(64) std::atomic<std::uint64_t> producer_wake_at_{0};
  std::atomic<int> waiting_takers_{0};
  std::mutex mu_;
  std::condition_variable filled_;
  std::condition_variable drained_;
  alignas(64) std::array<std::atomic<std::uint32_t>, kQueuePieces> slots_{};
};

// Reads one block from the system source; the bytes read, or -1 with errno
// set. A read interrupted by a signal is made again.
long ReadSystemRandom(std::array<std::uint8_t, kBlockBytes>& block) {
  for (;;) {
    const ssize_t n = getrandom(block.data(), block.size(), 0);
    if (n >= 0 || errno != EINTR) return n;
  }
}

[[noreturn]] void Produce(PieceQueue& queue) {
  for (;;) {
    std::array<std::uint8_t, kBlockBytes> block;
    const long read = ReadSystemRandom(block);
    if (read < 0) {
      rt::Throw(yerror::WrapCode(ycode::CodeInternalError, std::make_shared<platform::Errno>(errno),
                                 "error reading random buffer from system"));
    }
    std::array<std::uint32_t, kBlockPieces> pieces;
    std::size_t count = 0;
    for (long offset = 0; offset + 4 <= read; offset += 4) {
      const std::uint8_t* b = block.data() + offset;
      pieces[count++] = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }
    queue.Put(pieces.data(), count);
  }
}

PieceQueue& Queue() {
  static PieceQueue* queue = [] {
    auto* q = new PieceQueue();
    rt::Go([q] { Produce(*q); });
    return q;
  }();
  return *queue;
}

}  // namespace

void TakePieces(std::uint32_t* out, std::size_t n) { Queue().Take(out, n); }

}  // namespace yrand::detail
