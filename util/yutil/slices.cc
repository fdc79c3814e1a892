/*
 * Inserts into and deletes from lists: an insertion builds a new list, while a deletion returns a
 * part of the given one and shares its storage.
 */
#include "util/yutil/yutil.h"

namespace yutil {

namespace {

bool InRange(const rt::AnyList& slice, rt::Int index) {
  // The sign is tested first, since -1 cast to size_t would become a huge number.
  return index >= 0 && static_cast<std::size_t>(index) < slice.Len();
}

}  // namespace

rt::AnyList SliceInsertAfter(const rt::AnyList& slice, rt::Int index, std::span<const rt::Any> values) {
  if (!InRange(slice, index)) return slice;
  const std::size_t at = static_cast<std::size_t>(index) + 1;
  auto out = rt::AnyList::Make(0, slice.Len() + values.size());
  out.Append(slice.Sub(0, at));
  for (const rt::Any& v : values) out.Append(v);
  out.Append(slice.Sub(at));
  return out;
}

rt::AnyList SliceDelete(const rt::AnyList& slice, rt::Int index) {
  if (!InRange(slice, index)) return slice;
  const std::size_t at = static_cast<std::size_t>(index);
  // No element moves here, so the caller's list keeps its contents.
  if (at == 0) return slice.Sub(1);
  if (at + 1 == slice.Len()) return slice.Sub(0, at);
  rt::AnyList out = slice.Sub(0, at);
  out.Append(slice.Sub(at + 1));  // into slice's own storage: its capacity holds them
  return out;
}

}  // namespace yutil
