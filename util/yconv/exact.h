// The built-in types that every conversion tests first, by their
// descriptors: unnamed scalars, []byte and the time values.
#pragma once

#include <cstdint>
#include <string>

#include "internal/rt/typeof.h"
#include "os/ytime/ytime.h"

namespace yconv::detail {

// Whether t is a built-in bool, integer (not uintptr), float or string type;
// named types over them are not.
inline bool IsBuiltinScalar(const rt::Type* t) {
  if (t->IsNamed()) return false;
  switch (t->kind) {
    case rt::Kind::Bool:
    case rt::Kind::Int:
    case rt::Kind::Int8:
    case rt::Kind::Int16:
    case rt::Kind::Int32:
    case rt::Kind::Int64:
    case rt::Kind::Uint:
    case rt::Kind::Uint8:
    case rt::Kind::Uint16:
    case rt::Kind::Uint32:
    case rt::Kind::Uint64:
    case rt::Kind::Float32:
    case rt::Kind::Float64:
    case rt::Kind::String:
      return true;
    default:
      return false;
  }
}

// The integer at p, of signed integer kind k, widened.
inline std::int64_t SignedAt(rt::Kind k, const void* p) {
  switch (k) {
    case rt::Kind::Int8:
      return *static_cast<const std::int8_t*>(p);
    case rt::Kind::Int16:
      return *static_cast<const std::int16_t*>(p);
    case rt::Kind::Int32:
      return *static_cast<const std::int32_t*>(p);
    default:
      return *static_cast<const std::int64_t*>(p);
  }
}
// The integer at p, of unsigned integer kind k, widened.
inline std::uint64_t UnsignedAt(rt::Kind k, const void* p) {
  switch (k) {
    case rt::Kind::Uint8:
      return *static_cast<const std::uint8_t*>(p);
    case rt::Kind::Uint16:
      return *static_cast<const std::uint16_t*>(p);
    case rt::Kind::Uint32:
      return *static_cast<const std::uint32_t*>(p);
    default:
      return *static_cast<const std::uint64_t*>(p);
  }
}

inline const std::string& StringAt(const void* p) { return *static_cast<const std::string*>(p); }

inline bool IsBytes(const rt::Type* t) { return t == rt::TypeOf<rt::Bytes>(); }

}  // namespace yconv::detail
