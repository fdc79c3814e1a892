#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/task.h"
#include "os/yrpool/job_list.h"
#include "os/yrpool/supervision_period.h"
#include "os/yrpool/yrpool.h"
#include "os/ytimer/ytimer.h"

namespace yrpool {
namespace detail {

struct PoolState {
  explicit PoolState(std::int64_t l) : limit(l) {}

  const std::int64_t limit;  // -1: none
  std::atomic<std::int64_t> count{0};
  std::atomic<bool> closed{false};
  JobList list;
};

}  // namespace detail

namespace {

using detail::PoolState;

// Runs waiting jobs until none is left or the pool is closed.
void Work(PoolState& pool) {
  while (!pool.closed.load()) {
    std::optional<detail::Job> job = pool.list.PopBack();
    if (!job) break;
    job->func(job->ctx);
  }
  pool.count.fetch_sub(1);
}

// Starts a worker unless the limit is reached.
void StartWorker(const std::shared_ptr<PoolState>& pool) {
  std::int64_t count = pool->count.load();
  do {
    if (pool->limit != -1 && count >= pool->limit) return;
  } while (!pool->count.compare_exchange_weak(count, count + 1));
  rt::Go([pool] { Work(*pool); });
}

// Starts workers for jobs that wait with no worker running; ends its own
// scheduling once the pool is closed.
void Supervise(const std::shared_ptr<PoolState>& pool) {
  if (pool->closed.load()) ytimer::Exit();
  const std::int64_t waiting = pool->list.Len();
  if (waiting == 0 || pool->count.load() != 0) return;
  const std::int64_t tries = pool->limit == -1 ? waiting : pool->limit;
  for (std::int64_t i = 0; i < tries; ++i) StartWorker(pool);
}

}  // namespace

Pool New(rt::Int limit) {
  auto state = std::make_shared<PoolState>(limit > 0 ? std::int64_t{limit} : -1);
  ytimer::Add(rt::Background(), detail::SupervisionPeriod(), [state](const rt::Context&) { Supervise(state); });
  return Pool(std::move(state));
}

rt::error Pool::Add(const rt::Context& ctx, Func job) const {
  if (state_->closed.load()) return yerror::NewCode(ycode::CodeInvalidOperation, "pool is already closed");
  state_->list.PushFront({ctx, std::move(job)});
  StartWorker(state_);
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
