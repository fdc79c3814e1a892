#include "internal/json/deep_stack.h"

#include <pthread.h>

#include <exception>

namespace json::detail {

namespace {

// Room for kLevelsPerStack levels of the deepest recursion, with plenty to
// spare for sanitizer builds; only the pages used are backed by memory.
constexpr std::size_t kStackBytes = std::size_t{8} << 20;

struct Job {
  const std::function<rt::error()>* f;
  rt::error result;
  std::exception_ptr thrown;
};

void* Run(void* arg) {
  auto* job = static_cast<Job*>(arg);
  try {
    job->result = (*job->f)();
  } catch (...) {
    job->thrown = std::current_exception();
  }
  return nullptr;
}

}  // namespace

rt::error OnFreshStack(const std::function<rt::error()>& f) {
  Job job{&f, nullptr, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStackBytes);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attr, Run, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return f();  // no thread to be had: go on where we are
  pthread_join(thread, nullptr);
  if (job.thrown) std::rethrow_exception(job.thrown);
  return job.result;
}

}  // namespace json::detail
