#include "os/ymlock/ymlock.h"

namespace ymlock {

// The name's entry, made when absent. With a spare node the name is put in
// it and the node offered to the map, which hashes the name once and hands
// the node back when the name is there already.
Locker::Name& Locker::Find(std::string_view name) {
  if (spare_.empty()) {
    if (auto it = names_.find(name); it != names_.end()) return it->second;
    return names_.try_emplace(std::string(name)).first->second;
  }
  spare_.key() = name;
  auto [position, inserted, node] = names_.insert(std::move(spare_));
  if (!inserted) spare_ = std::move(node);
  return position->second;
}

void Locker::Lock(std::string_view name) {
  ymutex::Mutex* mutex;
  {
    std::lock_guard lock(mu_);
    Name& entry = Find(name);
    ++entry.users;
    if (entry.mutex.TryLock()) return;
    mutex = &entry.mutex;
  }
  // The entry stays while this call counts as its user, so waiting happens
  // outside mu_.
  mutex->Lock();
}

bool Locker::TryLock(std::string_view name) {
  std::lock_guard lock(mu_);
  Name& entry = Find(name);
  if (!entry.mutex.TryLock()) return false;
  ++entry.users;
  return true;
}

void Locker::Unlock(std::string_view name) {
  std::lock_guard lock(mu_);
  auto it = names_.find(name);
  if (it == names_.end()) return;
  Name& entry = it->second;
  // Releases happen only here, under mu_, so a lock seen held cannot be
  // released by anyone else before the Unlock below.
  if (!entry.mutex.IsWLocked()) return;
  entry.mutex.Unlock();
  // The last user gone, the mutex is free with no waiter: the entry goes.
  if (--entry.users == 0) spare_ = names_.extract(it);
}

rt::Int Locker::Size() const {
  std::lock_guard lock(mu_);
  return static_cast<std::int64_t>(names_.size());
}

}  // namespace ymlock
