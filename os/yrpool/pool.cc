/*
 * Runs queued jobs on worker tasks that last only while there is work. Add queues a job, then
 * tries to start a worker; a worker pops jobs until the list is empty or the pool closed, then
 * gives its place back. A timer entry made by New calls Supervise for jobs left without a worker.
 * Workers and timer entry share ownership of PoolState, so it can outlive the Pool handles.
 */
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/task.h"
#include "os/yrpool/pool_state.h"
#include "os/yrpool/supervision_period.h"
#include "os/yrpool/yrpool.h"
#include "os/ytimer/ytimer.h"

namespace yrpool {
namespace detail {
namespace {

void Work(PoolState& pool) {
  while (!pool.closed.load()) {
    std::optional<Job> job = pool.list.PopBack();
    if (!job) break;
    job->func(job->ctx);
  }
  pool.count.fetch_sub(1);
}

}  // namespace

void StartWorker(const std::shared_ptr<PoolState>& pool) {
  std::int64_t count = pool->count.load();
  // The place is counted before the task starts, so concurrent calls cannot pass the limit. A
  // failed exchange reloads count for a new check: with limit 3 and count 2, one of two callers
  // wins and the other sees 3 and returns.
  do {
    if (pool->limit != -1 && count >= pool->limit) return;
  } while (!pool->count.compare_exchange_weak(count, count + 1));
  rt::Go([pool] { Work(*pool); });
}

void Supervise(const std::shared_ptr<PoolState>& pool) {
  if (pool->closed.load()) ytimer::Exit();
  const std::int64_t waiting = pool->list.Len();
  if (waiting == 0 || pool->count.load() != 0) return;
  // Without a limit, 3 waiting jobs get 3 workers; with one, spare workers find the list empty and
  // end.
  const std::int64_t tries = pool->limit == -1 ? waiting : pool->limit;
  for (std::int64_t i = 0; i < tries; ++i) StartWorker(pool);
}

}  // namespace detail

using detail::PoolState;

Pool New(rt::Int limit) {
  auto state = std::make_shared<PoolState>(limit > 0 ? std::int64_t{limit} : -1);
  ytimer::Add(rt::Background(), detail::SupervisionPeriod(),
              [state](const rt::Context&) { detail::Supervise(state); });
  return Pool(std::move(state));
}

rt::error Pool::Add(const rt::Context& ctx, Func job) const {
  if (state_->closed.load()) return yerror::NewCode(ycode::CodeInvalidOperation, "pool is already closed");
  // Queued before the start, or the new worker could find the list empty and end before the job
  // arrives.
  state_->list.PushFront({ctx, std::move(job)});
  detail::StartWorker(state_);
  return nullptr;
}

rt::Int Pool::Cap() const { return state_->limit; }

rt::Int Pool::Size() const { return state_->count.load(); }

rt::Int Pool::Jobs() const { return state_->list.Len(); }

void Pool::Close() const { state_->closed.store(true); }

bool Pool::IsClosed() const { return state_->closed.load(); }

const Pool& Default() {
  static const Pool* const pool = new Pool(New());
  return *pool;
}

rt::error Add(const rt::Context& ctx, Func job) { return Default().Add(ctx, std::move(job)); }

}  // namespace yrpool
