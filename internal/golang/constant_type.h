// Go's typing rules for constant expressions: the predeclared basic types,
// named types over them, representability with go/types' rounding, and
// the operators, conversions and builtins a constant expression may use.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "internal/golang/constant_value.h"

namespace golang {

// go/types' BasicKind, in its order (byte and rune share uint8 and int32).
enum class BasicKind : std::uint8_t {
  Invalid,
  Bool,
  Int,
  Int8,
  Int16,
  Int32,
  Int64,
  Uint,
  Uint8,
  Uint16,
  Uint32,
  Uint64,
  Uintptr,
  Float32,
  Float64,
  Complex64,
  Complex128,
  String,
  UnsafePointer,
  UntypedBool,
  UntypedInt,
  UntypedRune,
  UntypedFloat,
  UntypedComplex,
  UntypedString,
  UntypedNil,
};

// The type of a constant: a basic type, or a named type whose underlying
// type is one. name is what go/types prints: "int", "byte", "untyped
// float", or the import path, ".", the type name.
struct ConstType {
  BasicKind basic = BasicKind::Invalid;
  std::string name;
  bool named = false;
};

// The predeclared type of that name ("int", "byte", "float64", ...).
std::optional<ConstType> UniverseType(std::string_view name);
// The untyped type of that kind.
ConstType UntypedType(BasicKind k);

// Why a constant expression has no value; its text names the fault.
class ConstError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A typed (or untyped) constant value.
struct Operand {
  ConstType type;
  ConstValue value;
};

// v as a value of t, rounded as go/types rounds (float32, float64 and
// their complex pairs); nullopt when v is not representable in t.
std::optional<ConstValue> Representable(const ConstValue& v, BasicKind t);

// Assigning x to a constant declared with type t: an untyped x is
// converted to t, a typed one must be of type t. Throws ConstError.
Operand Assign(const Operand& x, const ConstType& t);
// The conversion t(x), string(rune) included. Throws ConstError.
Operand Convert(const Operand& x, const ConstType& t);
// The unary operators + - ^ !. Throws ConstError.
Operand UnaryOp(std::string_view op, const Operand& x);
// The binary operators, comparisons and shifts. Throws ConstError.
Operand BinaryOp(std::string_view op, const Operand& x, const Operand& y);
// The builtins len (of a constant string), real, imag and complex.
Operand BuiltinLen(const Operand& x);
Operand BuiltinRealImag(bool real, const Operand& x);
Operand BuiltinComplex(const Operand& re, const Operand& im);

}  // namespace golang
