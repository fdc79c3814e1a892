// Named locks: one write lock per name, made on first use, so that code
// that shares no object can still serialise work on the same named thing.
//
//   ymlock::LockFunc("ylog.printToFile:" + path, [&] { Write(); });
//
// A Locker keeps a mutex for each name that some task holds or waits for,
// and drops it when the last of them has released it, so the names in use
// cost memory, not every name ever used. While anyone holds or waits on a
// name, that name has exactly one mutex. The package functions act on a
// process-wide default Locker.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "internal/rt/ptr.h"
#include "internal/rt/scalar.h"
#include "os/ymutex/ymutex.h"

namespace ymlock {

namespace detail {
// Runs f, then release, also when f throws.
template <class Release, class F>
void RunThenRelease(Release release, F& f) {
  struct Held {
    Release& release;
    ~Held() { release(); }
  } held{release};
  f();
}
}  // namespace detail

class Locker {
 public:
  Locker() = default;
  Locker(const Locker&) = delete;
  Locker& operator=(const Locker&) = delete;

  // Takes the name's lock, waiting as long as needed.
  void Lock(std::string_view name);
  // Takes the name's lock only when it is free at this moment.
  bool TryLock(std::string_view name);
  // Releases the name's lock; a name that is not locked is left alone.
  void Unlock(std::string_view name);
  // Runs f under the name's lock, released also when f throws.
  template <std::invocable F>
  void LockFunc(std::string_view name, F&& f) {
    Lock(name);
    detail::RunThenRelease([&] { Unlock(name); }, f);
  }

  // The number of names that someone holds or waits for.
  rt::Int Size() const;

 private:
  struct Name {
    ymutex::Mutex mutex;
    // Calls of Lock and successful TryLocks not yet matched by a release:
    // the holder and the waiters.
    std::int64_t users = 0;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Names = std::unordered_map<std::string, Name, Hash, std::equal_to<>>;

  Name& Find(std::string_view name);

  mutable std::mutex mu_;
  Names names_;
  // The node of the last name dropped, kept to hold the next new name
  // without allocating.
  Names::node_type spare_;
};

// A Locker of its own, without names.
inline rt::Ptr<Locker> New() { return rt::New<Locker>(); }

// The same on the default Locker.
void Lock(std::string_view name);
bool TryLock(std::string_view name);
void Unlock(std::string_view name);
template <std::invocable F>
void LockFunc(std::string_view name, F&& f) {
  Lock(name);
  detail::RunThenRelease([&] { Unlock(name); }, f);
}

}  // namespace ymlock
