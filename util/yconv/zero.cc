/*
 * Tests a value for zero by recursion: an array or record is zero when its parts are, so a time
 * nested inside is still asked through its hook.
 */
#include "util/yconv/zero.h"

namespace yconv::detail {

bool IsZero(const rt::Value& v) {
  if (!v.IsValid()) return true;
  const rt::Type* t = v.type();
  // Must come before the switch: a record without fields would pass the field loop as zero
  // whatever it holds.
  if (t->hooks.IsZero) return t->hooks.IsZero(v.addr());
  switch (t->kind) {
    case rt::Kind::Array:
      for (std::size_t i = 0; i < v.Len(); ++i) {
        if (!IsZero(v.Index(i))) return false;
      }
      return true;
    case rt::Kind::Struct:
      for (std::size_t i = 0; i < v.NumField(); ++i) {
        if (!IsZero(v.Field(i))) return false;
      }
      return true;
    default:
      return v.IsZero();
  }
}

}  // namespace yconv::detail
