/*
 * Hands out callback ids and keeps callbacks under them in one table for the process, guarded by a
 * mutex.
 */
#include "os/yfsnotify/registry.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace yfsnotify::detail {
namespace {

struct Registry {
  std::atomic<std::int64_t> last_id{0};
  std::mutex mu;
  std::unordered_map<std::int64_t, CallbackPtr> by_id;
};

Registry& TheRegistry() {
  // Never deleted, so tasks still running during process exit can use it.
  static Registry* const registry = new Registry;
  return *registry;
}

}  // namespace

// fetch_add gives the old value, so the first id is 1.
rt::Int NextCallbackId() { return TheRegistry().last_id.fetch_add(1) + 1; }

void StoreCallback(const CallbackPtr& callback) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mu);
  r.by_id[callback->Id] = callback;
}

CallbackPtr TakeCallback(rt::Int id) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mu);
  const auto it = r.by_id.find(id);
  if (it == r.by_id.end()) return nullptr;
  CallbackPtr callback = std::move(it->second);
  r.by_id.erase(it);
  return callback;
}

}  // namespace yfsnotify::detail
