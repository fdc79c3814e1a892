// Hash sets: Set of values of any type, StrSet of texts.
//
//   rt::Ptr<yset::Set> s = yset::New(true);   // safe: locked operations
//   s->Add(1, std::string("1"), rt::Int64(1)); // three items: type counts
//   s->AddIfNotExist(nullptr);                 // false: nil is refused here
//   rt::Ptr<yset::Set> u = s->Union(*a, *b);   // a new, unsafe set
//
// A set made unsafe takes no lock at all. A set made without a constructor
// has neither lock nor storage: adding creates the storage, reading takes a
// missing one as empty. Items have no order: walks, Slice, Pop and the
// text forms see the storage's order, which no call promises.
//
// Operations on two sets read the other set under its own read lock first
// and only then lock this one, so two tasks combining two sets in opposite
// orders cannot deadlock. Callbacks of Iterator, LockFunc, RLockFunc, Walk
// and AddIfNotExistFuncLock run under the lock and must not call the same
// set.
#pragma once

#include <string>
#include <string_view>

#include "container/yset/set_base.h"
#include "internal/rt/any.h"
#include "internal/rt/record.h"

namespace yset {

// Items are compared by type and value, nil included; they must be of a
// kind that can be hashed.
class Set : public detail::SetBase<Set, rt::Any> {
 public:
  YX_RECORD(Set, "github.com/yondo/yx/container/yset");
  using SetBase::SetBase;
  YX_YSET_METHODS;
};

class StrSet : public detail::SetBase<StrSet, std::string> {
 public:
  YX_RECORD(StrSet, "github.com/yondo/yx/container/yset");
  using SetBase::SetBase;
  // Whether some item equals text under Unicode case folding.
  bool ContainsI(std::string_view text) const;
  YX_YSET_METHODS;
};

// Empty sets with storage; with a lock when safe.
rt::Ptr<Set> New(bool safe = false);
inline rt::Ptr<Set> NewSet(bool safe = false) { return New(safe); }
// A Set of the values Interfaces of yconv makes of value: a list's
// elements, a JSON array text's, or the value itself.
rt::Ptr<Set> NewFrom(const rt::Any& value, bool safe = false);
rt::Ptr<StrSet> NewStrSet(bool safe = false);
rt::Ptr<StrSet> NewStrSetFrom(const rt::Strings& items, bool safe = false);

}  // namespace yset
