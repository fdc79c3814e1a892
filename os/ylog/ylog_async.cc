// Asynchronous entries: one worker, shared by every logger, writes them in
// the order queued. The count of entries not yet written lets a fatal line
// and the end of the process wait for them.
#include <condition_variable>
#include <mutex>

#include "internal/intlog/intlog.h"
#include "internal/platform/platform.h"
#include "os/ylog/ylog_internal.h"
#include "os/yrpool/yrpool.h"

namespace ylog::detail {
namespace {

struct Queue {
  yrpool::Pool pool = yrpool::New(1);
  std::mutex mu;
  std::condition_variable drained;
  std::int64_t pending = 0;
};

thread_local bool on_worker = false;

Queue& TheQueue() {
  static Queue* queue = [] {
    Queue* q = new Queue;  // never destroyed: the worker outlives static destruction
    platform::OnExit([] { DrainQueue(); });
    return q;
  }();
  return *queue;
}

void Done(Queue& q) {
  const std::lock_guard<std::mutex> lock(q.mu);
  if (--q.pending == 0) q.drained.notify_all();
}

}  // namespace

void QueueEntry(const rt::Context& ctx, rt::Ptr<HandlerInput> in) {
  Queue& q = TheQueue();
  {
    const std::lock_guard<std::mutex> lock(q.mu);
    ++q.pending;
  }
  rt::error err = q.pool.Add(ctx, [&q, in](const rt::Context& job_ctx) {
    on_worker = true;
    in->Next(job_ctx);
    Done(q);
  });
  if (err) {
    Done(q);
    intlog::Printf(ctx, "%+v", err);
  }
}

void DrainQueue() {
  // A handler on the worker that ends the process cannot wait for itself.
  if (on_worker) return;
  Queue& q = TheQueue();
  std::unique_lock<std::mutex> lock(q.mu);
  q.drained.wait(lock, [&] { return q.pending == 0; });
}

}  // namespace ylog::detail
