#include "internal/rt/fresh_stack.h"

#include <pthread.h>

#include <cstddef>
#include <exception>

namespace rt {

namespace {

// Room for kLevelsPerStack levels of a deep recursion, with plenty to spare
// for sanitizer builds; only the pages used are backed by memory.
constexpr std::size_t kStackBytes = std::size_t{8} << 20;

struct Job {
  const std::function<void()>* f;
  std::exception_ptr thrown;
};

void* Run(void* arg) {
  auto* job = static_cast<Job*>(arg);
  try {
    (*job->f)();
  } catch (...) {
    job->thrown = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void OnFreshStack(const std::function<void()>& f) {
  Job job{&f, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStackBytes);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attr, Run, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return f();
  pthread_join(thread, nullptr);
  if (job.thrown) std::rethrow_exception(job.thrown);
}

}  // namespace rt
