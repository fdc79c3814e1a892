/*
 * Follows pointers from a reflected value or type to what they lead to, and turns a reflected
 * value into a plain one. The overloads end in one loop over values and one over types. The value
 * loop ends at a nil pointer, while the type loop goes on, since it needs no pointee.
 */
#include "internal/reflection/reflection.h"

#include <complex>
#include <cstdint>

namespace reflection {

OriginValueAndKindOutput OriginValueAndKind(const rt::Any& value) {
  return OriginValueAndKind(rt::Value::Of(value));
}

OriginValueAndKindOutput OriginValueAndKind(const rt::Value& value) {
  OriginValueAndKindOutput out;
  out.InputValue = value;
  out.InputKind = value.kind();
  out.OriginValue = value;
  out.OriginKind = out.InputKind;
  // Interfaces are not followed here, unlike in HeldValue. A pointer to a pointer to an int takes
  // two steps.
  while (out.OriginKind == rt::Kind::Ptr) {
    out.OriginValue = out.OriginValue.Elem();
    out.OriginKind = out.OriginValue.kind();
  }
  out.OriginValue = out.OriginValue.WithOwner(value);  // valid as long as the output
  return out;
}

OriginTypeAndKindOutput OriginTypeAndKind(const rt::Any& value) { return OriginTypeAndKind(value.type()); }

OriginTypeAndKindOutput OriginTypeAndKind(const rt::Value& value) { return OriginTypeAndKind(value.type()); }

OriginTypeAndKindOutput OriginTypeAndKind(const rt::Type* type) {
  OriginTypeAndKindOutput out;
  // An rt::Any that holds nothing has no type and ends here.
  if (!type) return out;
  out.InputType = type;
  out.InputKind = type->kind;
  out.OriginType = type;
  out.OriginKind = type->kind;
  while (out.OriginKind == rt::Kind::Ptr && out.OriginType->elem) {
    out.OriginType = out.OriginType->elem;
    out.OriginKind = out.OriginType->kind;
  }
  return out;
}

Interfaced ValueToInterface(const rt::Value& value) {
  if (!value.IsValid()) return {};
  // Tried first, so that a readable value keeps its own type; the scalar branches below widen.
  if (value.CanInterface()) return {value.Interface(), true};
  const rt::Kind k = value.kind();
  if (k == rt::Kind::Bool) return {value.Bool(), true};
  if (rt::IsSignedKind(k)) return {value.Int(), true};
  if (rt::IsUnsignedKind(k)) return {value.Uint(), true};
  if (rt::IsFloatKind(k)) return {value.Float(), true};
  if (rt::IsComplexKind(k)) return {value.Complex(), true};
  if (k == rt::Kind::String) return {value.Str(), true};
  // A nil one leads to the invalid value, which the recursive call turns into {nil, false}.
  if (k == rt::Kind::Interface || k == rt::Kind::Ptr) return ValueToInterface(value.Elem());
  return {};
}

rt::Value HeldValue(rt::Value value) {
  while (value.IsValid() && (value.kind() == rt::Kind::Ptr || value.kind() == rt::Kind::Interface)) {
    value = value.Elem();
  }
  return value;
}

}  // namespace reflection
