/*
 * Packs dynamically typed values into one little-endian byte string. Pack walks the list and gives
 * each value to PackOne, which handles the common types itself, passes the rest to
 * detail::PackFixed and falls back to text when that refuses. The single-value number and bool
 * packers go through Le, which keeps the n low bytes of an integer.
 */
#include <bit>

#include "encoding/ybinary/pack_fixed.h"
#include "encoding/ybinary/ybinary.h"
#include "internal/intlog/intlog.h"

namespace ybinary {
namespace {

rt::Bytes Le(std::uint64_t u, int n) {
  // Length starts at 0 because AppendLe adds at the end; a buffer already n long would put the
  // number after n zeros.
  rt::Bytes b = rt::Bytes::Make(0, static_cast<std::size_t>(n));
  detail::AppendLe(b, u, n);
  return b;
}

void AppendBytes(rt::Bytes& out, const rt::Bytes& b) { out.Append(b); }

void AppendText(rt::Bytes& out, std::string_view s) {
  for (char c : s) out.Append(static_cast<std::uint8_t>(c));
}

// Packs one value; the cases are the exact types, as a Go type switch.
void PackOne(const rt::Any& a, rt::Bytes& out) {
  if (const rt::Int* v = a.As<rt::Int>()) return AppendBytes(out, LeEncodeInt(*v));
  if (const rt::Uint* v = a.As<rt::Uint>()) return AppendBytes(out, LeEncodeUint(*v));
  if (const bool* v = a.As<bool>()) return out.Append(*v ? 1 : 0);
  if (const std::string* v = a.As<std::string>()) return AppendText(out, *v);
  if (const rt::Bytes* v = a.As<rt::Bytes>()) return AppendBytes(out, *v);
  if (const float* v = a.As<float>()) return AppendBytes(out, LeEncodeFloat32(*v));
  if (const double* v = a.As<double>()) return AppendBytes(out, LeEncodeFloat64(*v));
  // PackFixed appends nothing when it fails, so the fallback text never follows a half-written
  // value.
  if (rt::error err = detail::PackFixed(a, out)) {
    intlog::Errorf(rt::Context(), "%+v", err);
    AppendText(out, rt::Sprintf("%v", a));
  }
}

}  // namespace

namespace detail {

rt::Bytes Pack(std::span<const rt::Any> values) {
  rt::Bytes out;  // nil until a value is packed
  for (const rt::Any& v : values) {
    if (v.IsNil()) break;
    // Makes the result non-nil once a value is reached, even one that adds no bytes, such as an
    // empty string. An empty list or a leading nil still returns nil.
    if (out.IsNil()) out = rt::Bytes::Make(0);
    PackOne(v, out);
  }
  return out;
}

}  // namespace detail

rt::Bytes LeEncode(const rt::AnyList& values) {
  return detail::Pack(std::span<const rt::Any>(values.begin(), values.end()));
}
rt::Bytes Encode(const rt::AnyList& values) { return LeEncode(values); }

rt::Bytes LeEncodeInt(std::int64_t i) {
  // The cast keeps the two's complement bits, so the low bytes are enough: -300 misses the 8-bit
  // range, fits 16 bits and gives D4 FE. The chosen width is not recorded in the output, and the
  // decoders fill with zeros, so a -1 packed here reads back as 255.
  if (i >= INT8_MIN && i <= INT8_MAX) return Le(static_cast<std::uint64_t>(i), 1);
  if (i >= INT16_MIN && i <= INT16_MAX) return Le(static_cast<std::uint64_t>(i), 2);
  if (i >= INT32_MIN && i <= INT32_MAX) return Le(static_cast<std::uint64_t>(i), 4);
  return Le(static_cast<std::uint64_t>(i), 8);
}

rt::Bytes LeEncodeUint(std::uint64_t i) {
  // The unsigned limits reach further than the signed ones: 255 takes one byte here but two in
  // LeEncodeInt.
  if (i <= UINT8_MAX) return Le(i, 1);
  if (i <= UINT16_MAX) return Le(i, 2);
  if (i <= UINT32_MAX) return Le(i, 4);
  return Le(i, 8);
}

rt::Bytes LeEncodeInt8(std::int8_t i) { return Le(static_cast<std::uint8_t>(i), 1); }
rt::Bytes LeEncodeInt16(std::int16_t i) { return Le(static_cast<std::uint16_t>(i), 2); }
rt::Bytes LeEncodeInt32(std::int32_t i) { return Le(static_cast<std::uint32_t>(i), 4); }
rt::Bytes LeEncodeInt64(std::int64_t i) { return Le(static_cast<std::uint64_t>(i), 8); }
rt::Bytes LeEncodeUint16(std::uint16_t i) { return Le(i, 2); }
rt::Bytes LeEncodeUint32(std::uint32_t i) { return Le(i, 4); }
rt::Bytes LeEncodeUint64(std::uint64_t i) { return Le(i, 8); }
rt::Bytes LeEncodeFloat32(float f) { return Le(std::bit_cast<std::uint32_t>(f), 4); }
rt::Bytes LeEncodeFloat64(double f) { return Le(std::bit_cast<std::uint64_t>(f), 8); }
rt::Bytes LeEncodeBool(bool b) { return Le(b ? 1 : 0, 1); }
rt::Bytes LeEncodeString(std::string_view s) { return rt::BytesOf(s); }

rt::Bytes EncodeInt8(std::int8_t i) { return LeEncodeInt8(i); }
rt::Bytes EncodeInt16(std::int16_t i) { return LeEncodeInt16(i); }
rt::Bytes EncodeInt32(std::int32_t i) { return LeEncodeInt32(i); }
rt::Bytes EncodeInt64(std::int64_t i) { return LeEncodeInt64(i); }
rt::Bytes EncodeUint16(std::uint16_t i) { return LeEncodeUint16(i); }
rt::Bytes EncodeUint32(std::uint32_t i) { return LeEncodeUint32(i); }
rt::Bytes EncodeUint64(std::uint64_t i) { return LeEncodeUint64(i); }

}  // namespace ybinary
