/*
 * Looks up values by key in maps, records and lists whose types are known only at run time.
 * ItemValueOf follows pointers and picks the lookup by the kind it reaches; for a list it calls
 * ValuesOf, which calls ItemValueOf again for each element, so lists inside lists are searched
 * too. The functions outside the unnamed namespace wrap their arguments as views and start one of
 * these two.
 */
#include <algorithm>
#include <tuple>
#include <vector>

#include "internal/reflection/reflection.h"
#include "internal/rt/value.h"
#include "os/ystructs/ystructs.h"
#include "util/yconv/yconv.h"
#include "util/yutil/yutil.h"

namespace yutil {

namespace {

rt::Value ViewOf(const rt::Any& value) { return rt::Value::At(value.type(), const_cast<void*>(value.data()), false); }

// What an interface holds, through the pointers that lead from it.
rt::Value Followed(rt::Value v) {
  // The interface is unwrapped once, before the pointers, because elements of an interface list
  // arrive wrapped. A pointer that leads to another interface stops there, and ItemValueOf then
  // finds nothing.
  if (v.kind() == rt::Kind::Interface) v = v.Elem();
  while (v.kind() == rt::Kind::Ptr) v = v.Elem();
  return v;
}

// The field named name, promoted fields of embedded records included.
std::pair<rt::Any, bool> FieldValue(const rt::Value& record, std::string_view name) {
  auto [fields, err] = ystructs::Fields({record, ystructs::RecursiveOptionEmbedded});
  for (const ystructs::Field& f : fields) {
    // ValueToInterface also reads unexported fields: a User whose secret is "s" gives "s" under
    // the key "secret".
    if (f.Name() == name) return {reflection::ValueToInterface(f.Value).value, true};
  }
  return {nullptr, false};
}

// The entry under key, which must be of the map's key type (any type for a
// map of interface keys).
std::pair<rt::Any, bool> EntryValue(const rt::Value& map, const rt::Any& key) {
  const rt::Type* key_type = map.type()->key;
  // The types are compared before the lookup: in an Int-keyed map 1 finds its entry and "1" finds
  // nothing. A nil key finds nothing even when the keys are interfaces.
  if (key.IsNil() || (key.type() != key_type && key_type->kind != rt::Kind::Interface)) return {nullptr, false};
  const rt::Value entry = map.MapIndex(ViewOf(key));
  // An entry that holds nil is still valid and counts as found; an absent key does not.
  if (!entry.IsValid()) return {nullptr, false};
  return {entry.Interface(), true};
}

bool Equal(const rt::Any& a, const rt::Any& b) {
  if (a.type() != b.type()) return false;
  // The types are the same here. Two nils are equal; other values need a type with an equality,
  // tested before == runs, so two maps never match.
  return a.IsNil() || (a.type()->equal && a == b);
}

// Declared ahead because ItemValueOf and ValuesOf call each other.
rt::AnyList ValuesOf(const rt::Value& list, const rt::Any& key, const rt::Any& sub_key);

std::pair<rt::Any, bool> ItemValueOf(const rt::Value& item, const rt::Any& key) {
  const rt::Value v = Followed(item);
  switch (v.kind()) {
    case rt::Kind::Map: return EntryValue(v, key);
    case rt::Kind::Struct:
      if (key.kind() != rt::Kind::String) return {nullptr, false};
      return FieldValue(v, ViewOf(key).Str());
    case rt::Kind::Slice:
    case rt::Kind::Array: {
      // The elements get the key as text, so a list of Int-keyed maps finds nothing under 1 here,
      // while ListItemValues hands its key on unchanged.
      rt::AnyList values = ValuesOf(v, yconv::String(key), nullptr);
      if (values.IsNil()) return {nullptr, false};
      return {std::move(values), true};
    }
    default: return {nullptr, false};
  }
}

rt::AnyList ValuesOf(const rt::Value& list, const rt::Any& key, const rt::Any& sub_key) {
  const rt::Value v = Followed(list);
  if ((v.kind() != rt::Kind::Slice && v.kind() != rt::Kind::Array) || v.Len() == 0) return nullptr;
  auto values = rt::AnyList::Make(0);
  for (std::size_t i = 0; i < v.Len(); ++i) {
    auto [value, found] = ItemValueOf(v.Index(i), key);
    if (!found) continue;
    if (!sub_key.IsNil()) {
      std::tie(value, found) = ItemValueOf(ViewOf(value), sub_key);
      if (!found) continue;
    }
    // Spreads one level of an interface list: {"a", "b"} and then "c" give a, b, c. A list of
    // another type is appended as one value.
    if (const rt::AnyList* items = value.As<rt::AnyList>()) {
      values.Append(*items);
    } else {
      values.Append(std::move(value));
    }
  }
  return values;
}

}  // namespace

std::pair<rt::Any, bool> ItemValue(const rt::Any& item, const rt::Any& key) { return ItemValueOf(ViewOf(item), key); }

rt::AnyList ListItemValues(const rt::Any& list, const rt::Any& key, const rt::Any& sub_key) {
  return ValuesOf(ViewOf(list), key, sub_key);
}

rt::AnyList ListItemValuesUnique(const rt::Any& list, std::string_view key, const rt::Any& sub_key) {
  const rt::AnyList values = ListItemValues(list, key, sub_key);
  if (values.IsNil()) return values;
  auto unique = rt::AnyList::Make(0, values.Len());
  for (const rt::Any& value : values) {
    // Each value is compared with all those kept so far, so the time grows with the square of the
    // number of distinct values.
    const bool seen = std::any_of(unique.begin(), unique.end(), [&](const rt::Any& u) { return Equal(u, value); });
    if (!seen) unique.Append(value);
  }
  return unique;
}

}  // namespace yutil
