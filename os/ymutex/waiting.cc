// The slow paths: counting oneself as waiting, sleeping and waking.
#include "os/ymutex/ymutex.h"

namespace ymutex {

// A waiter counts itself and tries again under wait_; a release changes
// state_ first and reads the counts after it (all sequentially consistent).
// So either the retry sees the release, or the release sees the count and
// takes wait_, which it gets only once the waiter sleeps: no wake-up is lost.

void Mutex::LockSlow() {
  std::unique_lock lock(wait_);
  writer_.fetch_add(1);
  while (!TryLock()) writing_.wait(lock);
  writer_.fetch_sub(1);
}

void Mutex::RLockSlow() {
  std::unique_lock lock(wait_);
  reader_.fetch_add(1);
  while (!TryRLock()) reading_.wait(lock);
  reader_.fetch_sub(1);
}

void Mutex::WakeAfterUnlock() {
  std::lock_guard lock(wait_);
  if (reader_.load() > 0) reading_.notify_all();
  if (writer_.load() > 0) writing_.notify_one();
}

void Mutex::WakeWriter() {
  std::lock_guard lock(wait_);
  writing_.notify_one();
}

}  // namespace ymutex
