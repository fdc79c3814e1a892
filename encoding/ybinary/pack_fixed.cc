/*
 * Writes a value whose type is known only at run time as little-endian bytes. PackFixed has
 * IsFixed check the whole type before Append writes the first byte, which is what keeps the output
 * untouched on an error. Append then recurses through elements and fields in order, without
 * padding, and its numbers end in AppendLe.
 */
#include "encoding/ybinary/pack_fixed.h"

#include <bit>
#include <complex>

#include "internal/rt/value.h"

namespace ybinary::detail {
namespace {

using rt::Kind;

// Whether every value of type t has one size: Go's int, uint and uintptr,
// texts, slices, maps, pointers and interfaces do not.
bool IsFixed(const rt::Type* t) {
  switch (t->kind) {
    case Kind::Bool:
    case Kind::Int8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
    case Kind::Uint8:
    case Kind::Uint16:
    case Kind::Uint32:
    case Kind::Uint64:
    case Kind::Float32:
    case Kind::Float64:
    case Kind::Complex64:
    case Kind::Complex128:
      return true;
    case Kind::Array:
      return IsFixed(t->elem);
    case Kind::Struct:
      // One field without a fixed size, at whatever depth, rules out the whole record.
      for (const auto& f : t->fields) {
        if (!IsFixed(f.type())) return false;
      }
      return true;
    default:
      return false;
  }
}

int Width(Kind k) {
  switch (k) {
    case Kind::Int8:
    case Kind::Uint8:
      return 1;
    case Kind::Int16:
    case Kind::Uint16:
      return 2;
    case Kind::Int32:
    case Kind::Uint32:
      return 4;
    // Reached for Int64 and Uint64: IsFixed keeps the unsized kinds out, and Append deals with
    // bools, floats and complex numbers before asking for a width.
    default:
      return 8;
  }
}

void Append(const rt::Value& v, rt::Bytes& out) {
  const Kind k = v.kind();
  switch (k) {
    case Kind::Bool:
      out.Append(v.Bool() ? 1 : 0);
      return;
    case Kind::Float32:
      // Float() yields a double, so the value is narrowed first to get the 4-byte pattern: 1.0
      // gives 00 00 80 3F.
      AppendLe(out, std::bit_cast<std::uint32_t>(static_cast<float>(v.Float())), 4);
      return;
    case Kind::Float64:
      AppendLe(out, std::bit_cast<std::uint64_t>(v.Float()), 8);
      return;
    case Kind::Complex64:
      AppendLe(out, std::bit_cast<std::uint32_t>(static_cast<float>(v.Complex().real())), 4);
      AppendLe(out, std::bit_cast<std::uint32_t>(static_cast<float>(v.Complex().imag())), 4);
      return;
    case Kind::Complex128:
      AppendLe(out, std::bit_cast<std::uint64_t>(v.Complex().real()), 8);
      AppendLe(out, std::bit_cast<std::uint64_t>(v.Complex().imag()), 8);
      return;
    case Kind::Array:
    // A slice can only be the outermost value here, since IsFixed refuses slices nested in arrays
    // or records.
    case Kind::Slice:
      for (std::size_t i = 0; i < v.Len(); ++i) Append(v.Index(i), out);
      return;
    case Kind::Struct:
      for (std::size_t i = 0; i < v.NumField(); ++i) Append(v.Field(i), out);
      return;
    default:
      if (rt::IsSignedKind(k)) {
        AppendLe(out, static_cast<std::uint64_t>(v.Int()), Width(k));
      } else {
        AppendLe(out, v.Uint(), Width(k));
      }
  }
}

}  // namespace

void AppendLe(rt::Bytes& out, std::uint64_t u, int n) {
  // For u = 0x012C and n = 2 this appends 2C, then 01. n must not exceed 8, as shifting a 64-bit
  // value by 64 is undefined.
  for (int i = 0; i < n; ++i) out.Append(static_cast<std::uint8_t>(u >> (8 * i)));
}

rt::error PackFixed(const rt::Any& a, rt::Bytes& out) {
  rt::Value v = rt::Value::Of(a);
  // Follows one pointer only; a pointer to a pointer is still a Ptr afterwards and is refused.
  if (v.kind() == Kind::Ptr) v = v.Elem();
  // IsValid comes first so that type() is not asked of an invalid value. A top-level slice is
  // judged by its element type, because IsFixed itself rejects slices.
  const bool fixed = v.IsValid() && (v.kind() == Kind::Slice ? IsFixed(v.type()->elem) : IsFixed(v.type()));
  if (!fixed) {
    return rt::NewError("binary.Write: some values are not fixed-sized in type " +
                        (a.IsNil() ? std::string("<nil>") : a.type()->name));
  }
  Append(v, out);
  return nullptr;
}

}  // namespace ybinary::detail
