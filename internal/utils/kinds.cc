#include "internal/utils/kinds.h"

#include "internal/rt/value.h"

namespace utils {

namespace {

// The kind after following pointers; a nil pointer gives the invalid kind.
rt::Kind OriginKind(const rt::Any& value) {
  rt::Value v = rt::Value::At(value.type(), const_cast<void*>(value.data()), false);
  while (v.kind() == rt::Kind::Ptr) v = v.Elem();
  return v.kind();
}

bool IsListKind(rt::Kind k) { return k == rt::Kind::Array || k == rt::Kind::Slice; }

// The built-in type itself or a pointer to it, tested by kind: unnamed types
// of scalar kind are exactly the built-in ones.
template <class KindTest>
bool IsBuiltinOrPointerTo(const rt::Any& value, KindTest test) {
  const rt::Type* t = value.type();
  if (!t) return false;
  if (t->kind == rt::Kind::Ptr && !t->is_error_handle) t = t->elem;
  return !t->IsNamed() && test(t->kind);
}

}  // namespace

bool IsArray(const rt::Any& value) {
  if (value.IsNil()) return false;
  rt::Value v = rt::Value::At(value.type(), const_cast<void*>(value.data()), false);
  if (v.kind() == rt::Kind::Ptr) v = v.Elem();
  return IsListKind(v.kind());
}

bool IsSlice(const rt::Any& value) { return !value.IsNil() && IsListKind(OriginKind(value)); }

bool IsMap(const rt::Any& value) { return !value.IsNil() && OriginKind(value) == rt::Kind::Map; }

bool IsStruct(const rt::Any& value) {
  const rt::Type* t = value.type();
  if (!t) return false;
  while (t->kind == rt::Kind::Ptr) t = t->elem;
  return t->kind == rt::Kind::Struct;
}

bool IsInt(const rt::Any& value) { return IsBuiltinOrPointerTo(value, rt::IsSignedKind); }

bool IsUint(const rt::Any& value) {
  return IsBuiltinOrPointerTo(value, [](rt::Kind k) { return rt::IsUnsignedKind(k) && k != rt::Kind::Uintptr; });
}

bool IsFloat(const rt::Any& value) { return IsBuiltinOrPointerTo(value, rt::IsFloatKind); }

}  // namespace utils
