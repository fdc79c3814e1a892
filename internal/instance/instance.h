// Process-wide named instances (database objects, template engines), kept
// in 64 locked groups chosen by a hash of the name, so that creating one
// instance holds up only the creations of its own name.
//
//   rt::Any db = instance::GetOrSetFuncLock("db.default", [] { return rt::Any(Open()); });
//
// Entries are never removed.
#pragma once

#include <cstddef>
#include <string_view>

#include "container/ymap/ymap.h"
#include "internal/rt/any.h"

namespace instance {

// The instance stored under name. When there is none, create runs (at most
// once at a time per name, without the group's lock held, so it may create
// other instances of any group) and its result is stored and returned; a
// nil result is returned unstored, and the next call runs create again.
// create must not ask for its own name.
rt::Any GetOrSetFuncLock(std::string_view name, const ymap::Factory& create);

namespace detail {

inline constexpr std::size_t kGroupCount = 64;

// The group of a name: the low six bits of its djb2 hash (h = h*33 + byte
// from 5381, in 32 bits).
constexpr std::size_t GroupIndex(std::string_view name) {
  std::uint32_t h = 5381;
  for (unsigned char b : name) h = h * 33 + b;
  return h % kGroupCount;
}

}  // namespace detail
}  // namespace instance
