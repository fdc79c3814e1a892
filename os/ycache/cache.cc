// The facade's own operations, New and the default cache.
#include <chrono>
#include <memory>

#include "internal/rt/panic.h"
#include "os/ycache/memory_state.h"
#include "os/ycache/ycache.h"
#include "os/ytimer/ytimer.h"
#include "util/yconv/yconv.h"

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
  rt::Ptr<AdapterMemory> adapter = NewAdapterMemory(cap);
  const std::shared_ptr<detail::MemoryState>& state = detail::Access::Shared(*adapter);
  // The job holds the state only while it sweeps: a dropped adapter ends
  // it (its destructor closes the entry) and frees the items at once.
  state->sweep_job = ytimer::AddSingleton(rt::Background(), std::chrono::seconds(1),
                                          [weak = std::weak_ptr(state)](const rt::Context&) {
                                            const std::shared_ptr<detail::MemoryState> state = weak.lock();
                                            if (!state || state->closed.load()) ytimer::Exit();
                                            state->Sweep(detail::NowMilli());
                                          });
  return rt::New<Cache>(adapter);
}

const rt::Ptr<Cache>& Default() {
  static const rt::Ptr<Cache>* const cache = new rt::Ptr<Cache>(New());
  return *cache;
}

}  // namespace ycache
