// Go's order of map keys, in which fmt prints a map and text/template
// ranges over one (Go's internal/fmtsort): numbers by value (NaN first),
// texts bytewise, false before true, pointers by address, records and
// arrays element by element, interfaces nil first, then by the held type's
// name (one name twice: by descriptor), then by the held value.
//
//   for (const rt::MapEntry& e : rt::SortedMap(rt::Value::Of(m))) Use(e.key, e.value);
#pragma once

#include <vector>

#include "internal/rt/value.h"

namespace rt {

// Negative, zero or positive as a sorts before, with or after b; keys of
// two types (never met in one map) are never equal.
int CompareMapKeys(const Value& a, const Value& b);

struct MapEntry {
  Value key;
  Value value;
};

// The entries of map m in key order (a stable sort, so keys that compare
// equal keep the order they were met in); they are seen in place, as
// MapRange's are.
std::vector<MapEntry> SortedMap(const Value& m);

}  // namespace rt
