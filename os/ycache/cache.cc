// The facade's own operations, New and the default cache.
#include <chrono>

#include "util/yconv/yconv.h"
#include "internal/rt/panic.h"
#include "os/ycache/memory_state.h"
#include "os/ycache/ycache.h"
#include "os/ytimer/ytimer.h"

namespace ycache {

void Cache::Check(const rt::error& err) {
  if (err) rt::Throw(rt::Any(err));
}

rt::Result<rt::Strings> Cache::KeyStrings(const rt::Context& ctx) const {
  auto [keys, err] = Keys(ctx);
  if (err) return {nullptr, err};
  rt::Strings texts = rt::Strings::Make(0, keys.Len());
  for (const rt::Any& key : keys) texts.Append(yconv::String(key));
  return {std::move(texts), nullptr};
}

rt::Ptr<Cache> New(rt::Int cap) {
  std::shared_ptr<AdapterMemory> adapter = NewAdapterMemory(cap);
  // The job holds the state until it finds the adapter closed.
  ytimer::AddSingleton(rt::Background(), std::chrono::seconds(1),
                       [state = adapter->state_](const rt::Context&) {
                         if (state->closed.load()) ytimer::Exit();
                         state->Sweep(detail::NowMilli());
                       });
  return rt::New<Cache>(std::move(adapter));
}

const rt::Ptr<Cache>& Default() {
  static const rt::Ptr<Cache>* const cache = new rt::Ptr<Cache>(New());
  return *cache;
}

}  // namespace ycache
