// General helpers the framework shares: a readable dump of any value, the
// keys of a map or record, the text comparator, picking one key's values out
// of a list of maps or records, and small map and list operations.
//
//   yutil::Dump(rt::AnyMap{{"a", 1}, {"bb", "x"}});
//   // {
//   //     "a":  1,
//   //     "bb": "x",
//   // }
//
// A dump indents by four spaces per level and writes texts quoted with ",
// \r, \t and \n escaped; maps keep their own order, records list their
// fields (embedded records expanded) with the names padded to one width.
// With WithType each value is preceded by its type name (and a length for
// texts, lists and maps): string(1) "x", []byte(2) "ab", map[string]int(1).
// A map, list or pointer met again inside itself is written as
// "<cycle dump 0x...>" instead of being walked again.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "internal/rt/any.h"
#include "internal/rt/func.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"

namespace yutil {

namespace detail {
// f called with a span over the values, each made a T: Go's variadic
// parameters.
template <class T, class F, class... V>
decltype(auto) WithSpan(F&& f, const V&... values) {
  if constexpr (sizeof...(V) == 0) {
    return f(std::span<const T>());
  } else {
    const T items[] = {T(values)...};
    return f(std::span<const T>(items));
  }
}
}  // namespace detail

// ---- dumps ----

struct DumpOption {
  bool WithType = false;      // type names and sizes before the values
  bool ExportedOnly = false;  // leave out the unexported fields of records
};

// The dump of value with both options off, and a line break, on standard
// output.
void Dump(const rt::Any& value);
// The same with the options given.
void DumpWithOption(const rt::Any& value, const DumpOption& option);
// The dump, without a line break, in one write to writer; a failed write is
// left in the stream's state.
void DumpTo(std::ostream& writer, const rt::Any& value, const DumpOption& option);

// ---- keys and values of maps, records and lists ----

// A map's keys as texts in the map's order; a record's field names in
// declaration order with the keys of embedded fields in their place; through
// pointers (a nil one stands for a zero value of its type). Anything else
// gives an empty list.
rt::Strings Keys(const rt::Any& map_or_struct);

// The entry of a map under key (of the map's key type; another type finds
// nothing), the field of a record named key (promoted fields included), or
// for a list ListItemValues of it with key as text, found when that gives a
// list. Pointers are followed.
std::pair<rt::Any, bool> ItemValue(const rt::Any& item, const rt::Any& key);

// ItemValue(element, key) of every element of a list or array (through
// pointers) that has it, and then ItemValue(that, sub_key) when sub_key is
// given; a found []interface {} contributes its elements. Nil for what is no
// list or an empty one, else the values found (maybe none), in list order.
rt::AnyList ListItemValues(const rt::Any& list, const rt::Any& key, const rt::Any& sub_key = nullptr);
// ListItemValues with every value equal (same type and value) to an earlier
// one left out. Values that cannot be compared are never equal.
rt::AnyList ListItemValuesUnique(const rt::Any& list, std::string_view key, const rt::Any& sub_key = nullptr);

// ---- comparison, copies and forwards ----

// The order of two values: negative when a sorts before b, 0 when they are
// equal, positive when a sorts after b. The sorted arrays and the B-tree
// are kept in such an order.
using Comparator = rt::Func<rt::Int(const rt::Any& a, const rt::Any& b)>;

// Both values as texts (yconv::String), compared byte by byte: -1, 0 or 1.
rt::Int ComparatorString(const rt::Any& a, const rt::Any& b);

// The deep copy, emptiness test and loose map lookup of the internal
// packages.
rt::Any Copy(const rt::Any& value);
bool IsEmpty(const rt::Any& value);
std::pair<std::string, rt::Any> MapPossibleItemByKey(const rt::AnyMap& data, std::string_view key);

// The first optional text when it is given and not empty, else def.
template <class... More>
  requires(std::is_convertible_v<const More&, std::string_view> && ...)
std::string GetOrDefaultStr(std::string_view def, std::string_view param = {}, const More&...) {
  return std::string(param.empty() ? def : param);
}

// ---- maps ----

// A new map with data's entries; the values are shared, not copied.
rt::AnyMap MapCopy(const rt::AnyMap& data);
// Every entry of the sources, source after source, stored into dst (later
// sources win); nothing happens when dst is nil.
void MapMerge(const rt::AnyMap& dst, std::span<const rt::AnyMap> src);
// A new map of the sources' entries merged in order.
rt::AnyMap MapMergeCopy(std::span<const rt::AnyMap> src);

template <class... Maps>
  requires(std::is_convertible_v<const Maps&, rt::AnyMap> && ...)
void MapMerge(const rt::AnyMap& dst, const Maps&... src) {
  detail::WithSpan<rt::AnyMap>([&](std::span<const rt::AnyMap> maps) { MapMerge(dst, maps); }, src...);
}
template <class... Maps>
  requires(std::is_convertible_v<const Maps&, rt::AnyMap> && ...)
rt::AnyMap MapMergeCopy(const Maps&... src) {
  return detail::WithSpan<rt::AnyMap>([](std::span<const rt::AnyMap> maps) { return MapMergeCopy(maps); }, src...);
}

// ---- lists ----

// When 0 <= index < length: a new list of the elements up to index, values,
// then the rest; otherwise slice itself.
rt::AnyList SliceInsertAfter(const rt::AnyList& slice, rt::Int index, std::span<const rt::Any> values);
template <class... Values>
rt::AnyList SliceInsertAfter(const rt::AnyList& slice, rt::Int index, const Values&... values) {
  return detail::WithSpan<rt::Any>(
      [&](std::span<const rt::Any> items) { return SliceInsertAfter(slice, index, items); }, values...);
}

// When 0 <= index < length: the list without that element (the rest of it
// for index 0, the list cut before the last one, else the later elements
// moved down one place in slice's own storage); otherwise slice itself.
rt::AnyList SliceDelete(const rt::AnyList& slice, rt::Int index);

}  // namespace yutil
