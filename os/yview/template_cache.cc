#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "os/yview/internal.h"

namespace yview::detail {

namespace {

struct Cache {
  std::shared_mutex mu;
  std::unordered_map<std::string, rt::Ptr<tmpl::Template>> objects;
};

Cache& Templates() {
  static auto* cache = new Cache;
  return *cache;
}

}  // namespace

rt::Ptr<tmpl::Template> FindTemplate(const std::string& key) {
  Cache& c = Templates();
  std::shared_lock lock(c.mu);
  auto it = c.objects.find(key);
  return it == c.objects.end() ? nullptr : it->second;
}

rt::Result<rt::Ptr<tmpl::Template>> CachedTemplate(const std::string& key,
                                                   const std::function<rt::Result<rt::Ptr<tmpl::Template>>()>& make) {
  if (rt::Ptr<tmpl::Template> t = FindTemplate(key)) return {t, nullptr};
  Cache& c = Templates();
  std::unique_lock lock(c.mu);
  if (auto it = c.objects.find(key); it != c.objects.end()) return {it->second, nullptr};
  auto [t, err] = make();
  if (err) return {nullptr, err};
  c.objects.emplace(key, t);
  return {t, nullptr};
}

rt::Ptr<tmpl::Template> StoreTemplate(const std::string& key, rt::Ptr<tmpl::Template> t) {
  Cache& c = Templates();
  std::unique_lock lock(c.mu);
  return c.objects.try_emplace(key, std::move(t)).first->second;
}

void ClearTemplates() {
  Cache& c = Templates();
  std::unique_lock lock(c.mu);
  c.objects.clear();
}

}  // namespace yview::detail
