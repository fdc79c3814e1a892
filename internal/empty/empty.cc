/*
 * Decides whether a value counts as empty or nil from its run-time type and a raw pointer to its
 * data. IsEmpty settles unnamed scalars first, then nil pointers, then asks the type's hooks, and
 * goes by kind last, where a record is walked field by field through IsEmpty again. The order
 * matters: a hook overrules the fields, but is not asked about a nil pointer. IsNil looks only at
 * kinds that can be nil and, when tracing, follows a chain of pointers.
 */
#include "internal/empty/empty.h"

#include <string>

#include "internal/reflection/reflection.h"

namespace empty {

namespace {

// The caller must have matched T to the value's kind; the cast checks nothing.
template <class T>
const T& As(const void* p) {
  return *static_cast<const T*>(p);
}

// Scalars of unnamed types carry no hooks, so their own value decides.
bool IsZeroScalar(rt::Kind k, const void* p) {
  switch (k) {
    case rt::Kind::Bool: return !As<bool>(p);
    case rt::Kind::Int: return As<std::int64_t>(p) == 0;
    case rt::Kind::Int8: return As<signed char>(p) == 0;
    case rt::Kind::Int16: return As<short>(p) == 0;
    case rt::Kind::Int32: return As<std::int32_t>(p) == 0;
    case rt::Kind::Int64: return As<std::int64_t>(p) == 0;
    case rt::Kind::Uint: return As<std::uint64_t>(p) == 0;
    case rt::Kind::Uint8: return As<unsigned char>(p) == 0;
    case rt::Kind::Uint16: return As<unsigned short>(p) == 0;
    case rt::Kind::Uint32: return As<std::uint32_t>(p) == 0;
    case rt::Kind::Uint64: return As<std::uint64_t>(p) == 0;
    case rt::Kind::Uintptr: return As<std::uintptr_t>(p) == 0;
    // Negative zero equals 0 and is empty; a NaN does not and is not.
    case rt::Kind::Float32: return As<float>(p) == 0;
    case rt::Kind::Float64: return As<double>(p) == 0;
    case rt::Kind::String: return As<std::string>(p).empty();
    default: return false;
  }
}

bool IsScalarKind(rt::Kind k) {
  return k == rt::Kind::Bool || rt::IsIntegerKind(k) || rt::IsFloatKind(k) || k == rt::Kind::String;
}

bool IsNilPointer(const rt::Type* t, const void* p) { return t->kind == rt::Kind::Ptr && t->ptr->is_nil(p); }

// The answer of the capability hooks, when the type has one of them.
bool ByHooks(const rt::Type* t, const void* p, bool* empty) {
  // The first hook present decides alone, in the order IsZero, String, Interfaces, MapStrAny.
  // Returning false means no hook was found and leaves *empty untouched.
  const rt::Hooks& h = t->hooks;
  if (h.IsZero) {
    *empty = h.IsZero(p);
    return true;
  }
  if (h.String) {
    *empty = h.String(p).empty();
    return true;
  }
  if (h.Interfaces) {
    const rt::Any list = h.Interfaces(p);
    // A result that is not an rt::AnyList gives null here and counts as empty.
    const rt::AnyList* items = list.As<rt::AnyList>();
    *empty = !items || items->Len() == 0;
    return true;
  }
  if (h.MapStrAny) {
    const rt::Any map = h.MapStrAny(p);
    const rt::AnyMap* entries = map.As<rt::AnyMap>();
    *empty = !entries || entries->Len() == 0;
    return true;
  }
  return false;
}

bool IsEmptyRecord(const rt::Any& value) {
  const rt::Value v = rt::Value::At(value.type(), const_cast<void*>(value.data()), false);
  // One readable, non-empty field settles the answer. Fields that ValueToInterface cannot hand out
  // are passed over, and a record without fields falls through to true.
  for (std::size_t i = 0; i < v.NumField(); ++i) {
    auto [field, ok] = reflection::ValueToInterface(v.Field(i));
    if (ok && !IsEmpty(field)) return false;
  }
  return true;
}

bool IsEmptyByKind(const rt::Any& value) {
  const rt::Type* t = value.type();
  const void* p = value.data();
  switch (t->kind) {
    case rt::Kind::Array:
    // Only the length counts: an array of three zeros has length 3 and is not empty.
    case rt::Kind::Slice: return t->slice->len(p) == 0;
    case rt::Kind::Map: return t->map->len(p) == 0;
    case rt::Kind::Ptr: return t->ptr->is_nil(p);
    case rt::Kind::Func: return t->func->is_nil(p);
    case rt::Kind::Interface: return t->iface->is_nil(p);
    case rt::Kind::Struct: return IsEmptyRecord(value);
    // Named scalars without hooks end up here. Kinds not handled above, such as complex numbers,
    // are reported as not empty.
    default: return IsScalarKind(t->kind) && IsZeroScalar(t->kind, p);
  }
}

}  // namespace

bool IsEmpty(const rt::Any& value) {
  if (value.IsNil()) return true;
  const rt::Type* t = value.type();
  const void* p = value.data();
  // The common plain types first: no hooks to ask.
  if (!t->IsNamed() && IsScalarKind(t->kind)) return IsZeroScalar(t->kind, p);
  // A nil pointer is empty; its hooks would need a value to work on.
  if (IsNilPointer(t, p)) return true;
  bool empty = false;
  if (ByHooks(t, p, &empty)) return empty;
  return IsEmptyByKind(value);
}

bool IsNil(const rt::Any& value, bool traceSource) {
  if (value.IsNil()) return true;
  return IsNil(rt::Value::At(value.type(), const_cast<void*>(value.data()), false), traceSource);
}

bool IsNil(const rt::Value& value, bool traceSource) {
  switch (value.kind()) {
    case rt::Kind::Invalid: return true;
    case rt::Kind::Chan:
    case rt::Kind::Func:
    case rt::Kind::Interface:
    case rt::Kind::Map:
    case rt::Kind::Slice:
    case rt::Kind::UnsafePointer: return value.IsNil();
    case rt::Kind::Ptr: {
      if (!traceSource) return value.IsNil();
      rt::Value v = value;
      // Only the pointers on the way are tested: a pointer to a nil pointer gives true, a pointer
      // to a nil map gives false.
      while (v.kind() == rt::Kind::Ptr) {
        if (v.IsNil()) return true;
        v = v.Elem();
      }
      return false;
    }
    default: return false;
  }
}

}  // namespace empty
