// A worker pool: jobs run in the order added on at most a given number of
// worker tasks at once.
//
//   yrpool::Pool pool = yrpool::New(1);   // one job after another
//   rt::error err = pool.Add(ctx, [](const rt::Context& ctx) { Write(ctx); });
//
// Add queues the job and starts a worker when the limit allows; a worker
// runs queued jobs until none is left. A supervision job on the default
// timer (every 0.5 to 1.5 seconds, drawn once per pool) starts workers for
// jobs left waiting with no worker running, which happens when a job is
// queued just as the last worker ends. A panic in a job ends the process.
#pragma once

#include <functional>
#include <memory>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/scalar.h"

namespace yrpool {

using Func = std::function<void(const rt::Context& ctx)>;

namespace detail {
struct PoolState;
}

// A shared handle: copies refer to the same pool.
class Pool {
 public:
  // Queues the job; fails with CodeInvalidOperation once the pool is closed.
  rt::error Add(const rt::Context& ctx, Func job) const;

  // The limit of workers, -1 for none.
  rt::Int Cap() const;
  // The workers running now.
  rt::Int Size() const;
  // The jobs waiting for a worker.
  rt::Int Jobs() const;

  // Closing is for good: Add fails, each worker ends before its next job
  // (jobs still waiting never run) and the supervision job ends itself.
  void Close() const;
  bool IsClosed() const;

 private:
  friend Pool New(rt::Int limit);
  explicit Pool(std::shared_ptr<detail::PoolState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::PoolState> state_;
};

// A pool of at most limit workers; a limit of 0 or below means no limit.
Pool New(rt::Int limit = -1);

// The default pool, without limit: made on first use, never destroyed.
const Pool& Default();
// Add on the default pool.
rt::error Add(const rt::Context& ctx, Func job);

}  // namespace yrpool
