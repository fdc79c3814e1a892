/*
 * Keeps a process-wide table from a text key to a pool, so that equal path, flags, lifetime and
 * mode share one pool. Open finds or adds the pool and takes a refreshed handle from it; Get only
 * looks up, and adds nothing. Lookups share the table's lock, insertions hold it alone.
 */
#include <charconv>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "os/yfpool/pool_state.h"
#include "os/yfpool/yfpool.h"

namespace yfpool {
namespace {

// Every pool made by Open, by key, never dropped.
struct Pools {
  std::shared_mutex mu;
  std::unordered_map<std::string, Pool> by_key;
};

Pools& ThePools() {
  // Never deleted, so the table outlives static destruction for tasks still running at exit.
  static Pools* const pools = new Pools();
  return *pools;
}

// path&flag&ttl in nanoseconds&mode, the numbers in decimal.
std::string Key(std::string_view path, int flag, yfile::FileMode perm, ytime::Duration ttl) {
  char numbers[64];
  char* end = numbers;
  *end++ = '&';
  end = std::to_chars(end, numbers + sizeof numbers, flag).ptr;
  *end++ = '&';
  end = std::to_chars(end, numbers + sizeof numbers, ttl.v).ptr;
  *end++ = '&';
  end = std::to_chars(end, numbers + sizeof numbers, perm).ptr;
  // Path "/a", flag 1089, ttl 0 and mode 0666 give "/a&1089&0&438". The numbers hold no '&', so
  // one inside the path cannot make two keys equal.
  std::string key;
  key.reserve(path.size() + static_cast<std::size_t>(end - numbers));
  key.append(path).append(numbers, end);
  return key;
}

// Entries are never removed and their nodes never move, so a pool found
// stays valid after the lock is released.
const Pool* Lookup(const std::string& key) {
  Pools& pools = ThePools();
  std::shared_lock lock(pools.mu);
  auto it = pools.by_key.find(key);
  return it == pools.by_key.end() ? nullptr : &it->second;
}

const Pool& PoolOf(std::string_view path, int flag, yfile::FileMode perm, ytime::Duration ttl) {
  std::string key = Key(path, flag, perm, ttl);
  if (const Pool* pool = Lookup(key)) return *pool;
  Pools& pools = ThePools();
  std::unique_lock lock(pools.mu);
  // Looked up again: another task may have added the key between the shared lock's release and
  // this one.
  auto it = pools.by_key.find(key);
  if (it == pools.by_key.end()) it = pools.by_key.emplace(std::move(key), New(path, flag, perm, ttl)).first;
  return it->second;
}

}  // namespace

rt::Result<rt::Ptr<File>> Open(std::string_view path, int flag, yfile::FileMode perm, ytime::Duration ttl) {
  // File runs after the table's lock is released, so a slow opening does not hold up other keys.
  return PoolOf(path, flag, perm, ttl).File();
}

rt::Ptr<File> Get(std::string_view path, int flag, yfile::FileMode perm, ytime::Duration ttl) {
  const Pool* pool = Lookup(Key(path, flag, perm, ttl));
  if (pool == nullptr) return nullptr;
  // Bypasses Pool::File, so neither Refresh nor WatchOnce runs. With no idle handle the pool opens
  // one, and a failure to do so also gives null.
  auto [value, err] = pool->state_->pool.Get();
  if (err) return nullptr;
  const rt::Ptr<File>* handle = value.As<rt::Ptr<File>>();
  return handle == nullptr ? nullptr : *handle;
}

}  // namespace yfpool
