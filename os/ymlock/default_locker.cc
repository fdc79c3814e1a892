// The package functions on the process-wide Locker.
#include "os/ymlock/ymlock.h"

namespace ymlock {
namespace {

Locker& DefaultLocker() {
  static Locker* const locker = new Locker;
  return *locker;
}

}  // namespace

void Lock(std::string_view name) { DefaultLocker().Lock(name); }
bool TryLock(std::string_view name) { return DefaultLocker().TryLock(name); }
void Unlock(std::string_view name) { DefaultLocker().Unlock(name); }

}  // namespace ymlock
