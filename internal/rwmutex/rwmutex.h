// The optional lock of the switchable containers: a reader-writer lock that
// is absent when its owner is made unsafe, so that safe and unsafe owners
// share one code path and an unsafe one pays a single presence test.
//
// Copies share the inner lock; an owner that clones itself calls Create
// again with its own safety. The inner lock is not re-entrant.
//
//   rwmutex::RWMutex mu = rwmutex::Create(safe);
//   std::shared_lock lock(mu);   // locks only when made safe
#pragma once

#include <initializer_list>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace rwmutex {

class RWMutex {
 public:
  RWMutex() = default;  // unsafe: no inner lock

  bool IsSafe() const { return static_cast<bool>(mu_); }

  void Lock() const {
    if (mu_) mu_->lock();
  }
  void Unlock() const {
    if (mu_) mu_->unlock();
  }
  void RLock() const {
    if (mu_) mu_->lock_shared();
  }
  void RUnlock() const {
    if (mu_) mu_->unlock_shared();
  }

  // The standard lock interfaces, for std::unique_lock and std::shared_lock.
  void lock() const { Lock(); }
  void unlock() const { Unlock(); }
  void lock_shared() const { RLock(); }
  void unlock_shared() const { RUnlock(); }

 private:
  friend RWMutex Create(std::initializer_list<bool> safe);
  std::shared_ptr<std::shared_mutex> mu_;
};

// A lock with an inner lock when the first flag is given and true.
inline RWMutex Create(std::initializer_list<bool> safe = {}) {
  RWMutex m;
  if (safe.size() > 0 && *safe.begin()) m.mu_ = std::make_shared<std::shared_mutex>();
  return m;
}
inline RWMutex Create(bool safe) { return Create({safe}); }

}  // namespace rwmutex
