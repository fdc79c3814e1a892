/*
 * Hands out one shared view per name, made on first request; an empty name means "default".
 */
#include "container/ymap/ymap.h"
#include "os/yview/yview.h"

namespace yview {

rt::Ptr<View> Instance(std::string_view name) {
  static auto* views = new ymap::StrAnyMap(true);
  const std::string key(name.empty() ? "default" : name);
  return views->GetOrSetFuncLock(key, [] { return rt::Any(New()); }).Get<rt::Ptr<View>>();
}

}  // namespace yview
