/*
 * Keeps prepared templates by key for the whole process behind one reader-writer lock. Plain
 * lookups share the lock, while building, storing and clearing hold it alone.
 */
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "os/yview/internal.h"

namespace yview::detail {

namespace {

struct Cache {
  std::shared_mutex mu;
  std::unordered_map<std::string, PreparedPtr> objects;
};

Cache& Templates() {
  static auto* cache = new Cache;
  return *cache;
}

}  // namespace

PreparedPtr FindTemplate(const std::string& key) {
  Cache& c = Templates();
  std::shared_lock lock(c.mu);
  auto it = c.objects.find(key);
  return it == c.objects.end() ? nullptr : it->second;
}

rt::Result<PreparedPtr> CachedTemplate(const std::string& key, const std::function<rt::Result<PreparedPtr>()>& make) {
  if (PreparedPtr p = FindTemplate(key)) return {p, nullptr};
  Cache& c = Templates();
  std::unique_lock lock(c.mu);
  // Another thread may have stored the key between the two locks, so it is looked up again.
  if (auto it = c.objects.find(key); it != c.objects.end()) return {it->second, nullptr};
  // Runs with the lock held, so make must not call back into this cache. An error stores nothing,
  // and the next caller tries again.
  auto [p, err] = make();
  if (err) return {nullptr, err};
  c.objects.emplace(key, p);
  return {p, nullptr};
}

PreparedPtr StoreTemplate(const std::string& key, PreparedPtr p) {
  Cache& c = Templates();
  std::unique_lock lock(c.mu);
  return c.objects.try_emplace(key, std::move(p)).first->second;
}

void ClearTemplates() {
  Cache& c = Templates();
  std::unique_lock lock(c.mu);
  c.objects.clear();
}

}  // namespace yview::detail
