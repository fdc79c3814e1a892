// The pool's waiting jobs: pushed at the front, taken from the back, so
// they are taken in the order pushed.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "os/yrpool/yrpool.h"

namespace yrpool::detail {

struct Job {
  rt::Context ctx;
  Func func;
};

class JobList {
 public:
  void PushFront(Job job) {
    std::lock_guard lock(mu_);
    jobs_.push_front(std::move(job));
  }
  std::optional<Job> PopBack() {
    std::lock_guard lock(mu_);
    if (jobs_.empty()) return std::nullopt;
    Job job = std::move(jobs_.back());
    jobs_.pop_back();
    return job;
  }
  std::int64_t Len() {
    std::lock_guard lock(mu_);
    return static_cast<std::int64_t>(jobs_.size());
  }

 private:
  std::mutex mu_;
  std::deque<Job> jobs_;
};

}  // namespace yrpool::detail
