#include "internal/instance/instance.h"

#include <array>
#include <string>

#include "os/ymlock/ymlock.h"

namespace instance {
namespace {

struct Group {
  ymap::StrAnyMap instances{true};
  // Creations in progress, one lock per name.
  ymlock::Locker creating;
};

std::array<Group, detail::kGroupCount>& Groups() {
  static auto* groups = new std::array<Group, detail::kGroupCount>();
  return *groups;
}

}  // namespace

rt::Any GetOrSetFuncLock(std::string_view name, const ymap::Factory& create) {
  Group& g = Groups()[detail::GroupIndex(name)];
  const std::string key(name);
  if (auto [v, found] = g.instances.Search(key); found) return v;
  rt::Any out;
  g.creating.LockFunc(name, [&] {
    // A creation that ran while this one waited wins.
    if (auto [v, found] = g.instances.Search(key); found) {
      out = std::move(v);
      return;
    }
    out = create();
    if (!out.IsNil()) g.instances.Set(key, out);
  });
  return out;
}

}  // namespace instance
