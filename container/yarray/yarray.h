// Arrays: StrArray, the ordered list of texts, and the sorted arrays
// SortedArray (values of any type under a caller's comparator) and
// SortedStrArray (texts in byte-wise order).
//
//   yarray::StrArray names = yarray::NewStrArray(true);  // locks
//   names.Append({"b", "a"}).Sort();
//   auto [first, found] = names.Get(0);                  // "a", true
//
// Every array locks only when its constructor's safe flag is true; then
// each operation holds the read or write lock for its whole run, and the
// callbacks it calls run under that lock and must not call the same array.
// Unsafe arrays hand out views of their storage from Slice, Range and
// SubSlice, which stay valid until the array next changes its storage.
#pragma once

#include "container/yarray/str_array.h"
#include "container/yarray/sorted_array.h"
#include "container/yarray/sorted_str_array.h"
