// What a Pool holds, and the steps of its workers and its supervision.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "os/yrpool/job_list.h"

namespace yrpool::detail {

struct PoolState {
  explicit PoolState(std::int64_t l) : limit(l) {}

  const std::int64_t limit;  // -1: none
  std::atomic<std::int64_t> count{0};  // running workers
  std::atomic<bool> closed{false};
  JobList list;
};

// Starts a worker unless the limit is reached; the worker runs waiting jobs
// until none is left or the pool is closed.
void StartWorker(const std::shared_ptr<PoolState>& pool);

// The supervision job's run: starts workers for jobs that wait with no
// worker running; ends its own scheduling (ytimer::Exit) once the pool is
// closed.
void Supervise(const std::shared_ptr<PoolState>& pool);

}  // namespace yrpool::detail
