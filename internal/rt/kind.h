// Kinds of values as Go's run-time inspection names them.
#pragma once

#include <cstdint>
#include <string_view>

namespace rt {

enum class Kind : std::uint8_t {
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
  Array,
  Chan,
  Func,
  Interface,
  Map,
  Ptr,
  Slice,
  String,
  Struct,
  UnsafePointer,
};

// The kind's name as Go prints it: "int", "ptr", "slice", "struct", ...
std::string_view KindName(Kind k);

inline bool IsSignedKind(Kind k) { return k >= Kind::Int && k <= Kind::Int64; }
inline bool IsUnsignedKind(Kind k) { return k >= Kind::Uint && k <= Kind::Uintptr; }
inline bool IsIntegerKind(Kind k) { return IsSignedKind(k) || IsUnsignedKind(k); }
inline bool IsFloatKind(Kind k) { return k == Kind::Float32 || k == Kind::Float64; }
inline bool IsComplexKind(Kind k) { return k == Kind::Complex64 || k == Kind::Complex128; }

}  // namespace rt
