// An in-process cache: values of any type under keys of any hashable type,
// compared by type and value (int 1, int64 1 and "1" are three keys), each
// with a time to live (0: never expires).
//
//   rt::Ptr<ycache::Cache> c = ycache::New();
//   rt::error err = c->Set(ctx, "k", 1, 500 * ytime::Millisecond);
//   auto [v, err2] = c->GetOrSetFuncLock(ctx, "n", [](const rt::Context&) -> rt::Result<rt::Any> {
//     return {Load(), nullptr};
//   }, ytime::Minute);
//   v.Int();  // the value, converted
//
// A Cache forwards every operation to its Adapter; the in-memory adapter
// (NewAdapterMemory) keeps items in a map behind a reader-writer lock and
// drops expired ones in a sweep that runs once a second on the default
// timer, until the cache is closed or its last handle is dropped. A
// capacity above 0 bounds the number of items by least-recent use,
// enforced by that sweep (between sweeps the cache may hold more).
//
// Values are handed out in a new Var, which holds nothing when there is no
// value; Get and GetOrSetFunc give a nil Ptr when there is no Var at all.
// A value that is a Func given to GetOrSet or SetIfNotExist is a producer,
// called as GetOrSetFuncLock calls its own: while it runs, the other
// callers that store or remove that key wait for it; other keys and
// readers do not.
#pragma once

#include <array>
#include <concepts>
#include <memory>
#include <span>

#include "container/yvar/yvar.h"
#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/func.h"
#include "internal/rt/ptr.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"
#include "os/ytime/std_time.h"

namespace ycache {

// A value producer.
using Func = rt::Func<rt::Result<rt::Any>(const rt::Context& ctx)>;

using AnyAnyMap = rt::Map<rt::Any, rt::Any>;

// Update's results: the old value, whether the key had an item, an error.
struct [[nodiscard]] UpdateResult {
  yvar::Var old;
  bool exist = false;
  rt::error err;
};

// A cache back end. Spans are times to live (0: never expires).
class Adapter {
 public:
  virtual ~Adapter() = default;

  virtual rt::error Clear(const rt::Context& ctx) = 0;
  virtual rt::error Close(const rt::Context& ctx) = 0;
  virtual rt::Result<bool> Contains(const rt::Context& ctx, const rt::Any& key) = 0;
  virtual rt::Result<AnyAnyMap> Data(const rt::Context& ctx) = 0;
  virtual rt::Result<rt::Ptr<yvar::Var>> Get(const rt::Context& ctx, const rt::Any& key) = 0;
  virtual rt::Result<ytime::Duration> GetExpire(const rt::Context& ctx, const rt::Any& key) = 0;
  virtual rt::Result<yvar::Var> GetOrSet(const rt::Context& ctx, const rt::Any& key, const rt::Any& value,
                                         ytime::Duration ttl) = 0;
  virtual rt::Result<rt::Ptr<yvar::Var>> GetOrSetFunc(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                                      ytime::Duration ttl) = 0;
  virtual rt::Result<yvar::Var> GetOrSetFuncLock(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                                 ytime::Duration ttl) = 0;
  virtual rt::Result<rt::AnyList> Keys(const rt::Context& ctx) = 0;
  virtual rt::Result<yvar::Var> Remove(const rt::Context& ctx, std::span<const rt::Any> keys) = 0;
  virtual rt::error Set(const rt::Context& ctx, const rt::Any& key, const rt::Any& value, ytime::Duration ttl) = 0;
  virtual rt::Result<bool> SetIfNotExist(const rt::Context& ctx, const rt::Any& key, const rt::Any& value,
                                         ytime::Duration ttl) = 0;
  virtual rt::Result<bool> SetIfNotExistFunc(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                             ytime::Duration ttl) = 0;
  virtual rt::Result<bool> SetIfNotExistFuncLock(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                                 ytime::Duration ttl) = 0;
  virtual rt::error SetMap(const rt::Context& ctx, const AnyAnyMap& data, ytime::Duration ttl) = 0;
  virtual rt::Result<rt::Int> Size(const rt::Context& ctx) = 0;
  virtual UpdateResult Update(const rt::Context& ctx, const rt::Any& key, const rt::Any& value) = 0;
  virtual rt::Result<ytime::Duration> UpdateExpire(const rt::Context& ctx, const rt::Any& key, ytime::Duration ttl) = 0;
  virtual rt::Result<rt::AnyList> Values(const rt::Context& ctx) = 0;
};

namespace detail {
class MemoryState;
struct Access;
}  // namespace detail

class Cache;

// A cache over a new in-memory adapter, swept once a second on the default
// timer until it is closed or the adapter is dropped.
rt::Ptr<Cache> New(rt::Int cap = 0);

// The in-memory back end. Writes only store the item and note an event;
// the sweep files keys by the second in which they expire, deletes the
// expired items of every second that has passed and enforces the capacity.
class AdapterMemory final : public Adapter {
 public:
  explicit AdapterMemory(rt::Int cap = 0);
  // Ends the sweep job, if one was made for the adapter.
  ~AdapterMemory() override;

  rt::error Clear(const rt::Context& ctx) override;
  rt::error Close(const rt::Context& ctx) override;
  rt::Result<bool> Contains(const rt::Context& ctx, const rt::Any& key) override;
  rt::Result<AnyAnyMap> Data(const rt::Context& ctx) override;
  rt::Result<rt::Ptr<yvar::Var>> Get(const rt::Context& ctx, const rt::Any& key) override;
  rt::Result<ytime::Duration> GetExpire(const rt::Context& ctx, const rt::Any& key) override;
  rt::Result<yvar::Var> GetOrSet(const rt::Context& ctx, const rt::Any& key, const rt::Any& value,
                                 ytime::Duration ttl) override;
  rt::Result<rt::Ptr<yvar::Var>> GetOrSetFunc(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                              ytime::Duration ttl) override;
  rt::Result<yvar::Var> GetOrSetFuncLock(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                         ytime::Duration ttl) override;
  rt::Result<rt::AnyList> Keys(const rt::Context& ctx) override;
  rt::Result<yvar::Var> Remove(const rt::Context& ctx, std::span<const rt::Any> keys) override;
  rt::error Set(const rt::Context& ctx, const rt::Any& key, const rt::Any& value, ytime::Duration ttl) override;
  rt::Result<bool> SetIfNotExist(const rt::Context& ctx, const rt::Any& key, const rt::Any& value,
                                 ytime::Duration ttl) override;
  rt::Result<bool> SetIfNotExistFunc(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                     ytime::Duration ttl) override;
  rt::Result<bool> SetIfNotExistFuncLock(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                         ytime::Duration ttl) override;
  rt::error SetMap(const rt::Context& ctx, const AnyAnyMap& data, ytime::Duration ttl) override;
  rt::Result<rt::Int> Size(const rt::Context& ctx) override;
  UpdateResult Update(const rt::Context& ctx, const rt::Any& key, const rt::Any& value) override;
  rt::Result<ytime::Duration> UpdateExpire(const rt::Context& ctx, const rt::Any& key, ytime::Duration ttl) override;
  rt::Result<rt::AnyList> Values(const rt::Context& ctx) override;

 private:
  friend struct detail::Access;
  std::shared_ptr<detail::MemoryState> state_;
};

// An in-memory adapter; a capacity above 0 bounds the items by least-recent
// use. No sweep runs for it until a Cache made by New owns it.
rt::Ptr<AdapterMemory> NewAdapterMemory(rt::Int cap = 0);

// The facade: every operation of its adapter, plus the Must forms, which
// panic with the error instead of returning it.
class Cache {
 public:
  template <std::derived_from<Adapter> A>
  explicit Cache(const rt::Ptr<A>& adapter) : adapter_(adapter.shared()) {}

  // Replaces the adapter; a sweep made by New stays with the first one.
  // Not to be called while other calls are under way.
  template <std::derived_from<Adapter> A>
  void SetAdapter(const rt::Ptr<A>& adapter) {
    adapter_ = rt::Ptr<Adapter>(adapter.shared());
  }
  const rt::Ptr<Adapter>& GetAdapter() const { return adapter_; }

  rt::error Clear(const rt::Context& ctx) const { return adapter_->Clear(ctx); }
  rt::error Close(const rt::Context& ctx) const { return adapter_->Close(ctx); }
  rt::Result<bool> Contains(const rt::Context& ctx, const rt::Any& key) const {
    return adapter_->Contains(ctx, key);
  }
  rt::Result<AnyAnyMap> Data(const rt::Context& ctx) const { return adapter_->Data(ctx); }
  // A nil Ptr when the key has no live item.
  rt::Result<rt::Ptr<yvar::Var>> Get(const rt::Context& ctx, const rt::Any& key) const {
    return adapter_->Get(ctx, key);
  }
  rt::Result<ytime::Duration> GetExpire(const rt::Context& ctx, const rt::Any& key) const {
    return adapter_->GetExpire(ctx, key);
  }
  rt::Result<yvar::Var> GetOrSet(const rt::Context& ctx, const rt::Any& key, const rt::Any& value,
                                 ytime::Duration ttl) const {
    return adapter_->GetOrSet(ctx, key, value, ttl);
  }
  // The producer runs without any lock; a nil Ptr when it gave nil.
  rt::Result<rt::Ptr<yvar::Var>> GetOrSetFunc(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                              ytime::Duration ttl) const {
    return adapter_->GetOrSetFunc(ctx, key, f, ttl);
  }
  // The producer runs once for all callers that miss the key meanwhile.
  rt::Result<yvar::Var> GetOrSetFuncLock(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                         ytime::Duration ttl) const {
    return adapter_->GetOrSetFuncLock(ctx, key, f, ttl);
  }
  rt::Result<rt::AnyList> Keys(const rt::Context& ctx) const { return adapter_->Keys(ctx); }
  // The keys as texts, each in its default form.
  rt::Result<rt::Strings> KeyStrings(const rt::Context& ctx) const;
  // Deletes the keys given; the value of the last one deleted, nothing
  // when none was.
  template <class... K>
  rt::Result<yvar::Var> Remove(const rt::Context& ctx, const K&... keys) const {
    const std::array<rt::Any, sizeof...(K)> list{rt::Any(keys)...};
    return adapter_->Remove(ctx, list);
  }
  rt::error Removes(const rt::Context& ctx, std::span<const rt::Any> keys) const {
    return adapter_->Remove(ctx, keys).err;
  }
  rt::error Set(const rt::Context& ctx, const rt::Any& key, const rt::Any& value, ytime::Duration ttl) const {
    return adapter_->Set(ctx, key, value, ttl);
  }
  rt::Result<bool> SetIfNotExist(const rt::Context& ctx, const rt::Any& key, const rt::Any& value,
                                 ytime::Duration ttl) const {
    return adapter_->SetIfNotExist(ctx, key, value, ttl);
  }
  rt::Result<bool> SetIfNotExistFunc(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                     ytime::Duration ttl) const {
    return adapter_->SetIfNotExistFunc(ctx, key, f, ttl);
  }
  rt::Result<bool> SetIfNotExistFuncLock(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                         ytime::Duration ttl) const {
    return adapter_->SetIfNotExistFuncLock(ctx, key, f, ttl);
  }
  rt::error SetMap(const rt::Context& ctx, const AnyAnyMap& data, ytime::Duration ttl) const {
    return adapter_->SetMap(ctx, data, ttl);
  }
  rt::Result<rt::Int> Size(const rt::Context& ctx) const { return adapter_->Size(ctx); }
  UpdateResult Update(const rt::Context& ctx, const rt::Any& key, const rt::Any& value) const {
    return adapter_->Update(ctx, key, value);
  }
  rt::Result<ytime::Duration> UpdateExpire(const rt::Context& ctx, const rt::Any& key, ytime::Duration ttl) const {
    return adapter_->UpdateExpire(ctx, key, ttl);
  }
  rt::Result<rt::AnyList> Values(const rt::Context& ctx) const { return adapter_->Values(ctx); }

  rt::Ptr<yvar::Var> MustGet(const rt::Context& ctx, const rt::Any& key) const { return Must(Get(ctx, key)); }
  yvar::Var MustGetOrSet(const rt::Context& ctx, const rt::Any& key, const rt::Any& value, ytime::Duration ttl) const {
    return Must(GetOrSet(ctx, key, value, ttl));
  }
  rt::Ptr<yvar::Var> MustGetOrSetFunc(const rt::Context& ctx, const rt::Any& key, const Func& f,
                                      ytime::Duration ttl) const {
    return Must(GetOrSetFunc(ctx, key, f, ttl));
  }
  yvar::Var MustGetOrSetFuncLock(const rt::Context& ctx, const rt::Any& key, const Func& f, ytime::Duration ttl) const {
    return Must(GetOrSetFuncLock(ctx, key, f, ttl));
  }
  bool MustContains(const rt::Context& ctx, const rt::Any& key) const { return Must(Contains(ctx, key)); }
  ytime::Duration MustGetExpire(const rt::Context& ctx, const rt::Any& key) const { return Must(GetExpire(ctx, key)); }
  rt::Int MustSize(const rt::Context& ctx) const { return Must(Size(ctx)); }
  AnyAnyMap MustData(const rt::Context& ctx) const { return Must(Data(ctx)); }
  rt::AnyList MustKeys(const rt::Context& ctx) const { return Must(Keys(ctx)); }
  rt::Strings MustKeyStrings(const rt::Context& ctx) const { return Must(KeyStrings(ctx)); }
  rt::AnyList MustValues(const rt::Context& ctx) const { return Must(Values(ctx)); }

 private:
  // Panics with the error, if any.
  static void Check(const rt::error& err);
  template <class T>
  static T Must(rt::Result<T> r) {
    Check(r.err);
    return std::move(r.value);
  }

  rt::Ptr<Adapter> adapter_;
};

// The process's default cache (no capacity), made on first use and never
// destroyed.
const rt::Ptr<Cache>& Default();

}  // namespace ycache
