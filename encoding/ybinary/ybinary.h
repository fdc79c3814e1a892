// Packing of values into little-endian bytes, and reading integers and
// floats back from bytes.
//
//   ybinary::LeEncode(300, true, "ab")  == {0x2C, 0x01, 0x01, 'a', 'b'}
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "internal/rt/any.h"
#include "internal/rt/typeof.h"

namespace ybinary {

namespace detail {
rt::Bytes Pack(std::span<const rt::Any> values);
}

// The packing of each value, one after the other: an int or uint in the
// fewest of 1, 2, 4 or 8 bytes that hold it; fixed-width integers, floats
// and bools in their width; texts and bytes as they are; records, arrays and
// slices of fixed-size values field by field and element by element. A nil
// value ends the packing. A value that cannot be packed is logged and
// written as its "%v" text.
template <class... A>
rt::Bytes LeEncode(const A&... values) {
  const std::array<rt::Any, sizeof...(A)> list{rt::Any(values)...};
  return detail::Pack(list);
}
// The packing of the list's elements (not of the list as one value).
rt::Bytes LeEncode(const rt::AnyList& values);

template <class... A>
rt::Bytes Encode(const A&... values) {
  return LeEncode(values...);
}
rt::Bytes Encode(const rt::AnyList& values);

rt::Bytes LeEncodeInt(std::int64_t i);
rt::Bytes LeEncodeUint(std::uint64_t i);
rt::Bytes LeEncodeInt8(std::int8_t i);
rt::Bytes LeEncodeInt16(std::int16_t i);
rt::Bytes LeEncodeInt32(std::int32_t i);
rt::Bytes LeEncodeInt64(std::int64_t i);
rt::Bytes LeEncodeUint16(std::uint16_t i);
rt::Bytes LeEncodeUint32(std::uint32_t i);
rt::Bytes LeEncodeUint64(std::uint64_t i);
rt::Bytes LeEncodeFloat32(float f);
rt::Bytes LeEncodeFloat64(double f);
rt::Bytes LeEncodeBool(bool b);
rt::Bytes LeEncodeString(std::string_view s);

// The default byte order is little-endian.
rt::Bytes EncodeInt8(std::int8_t i);
rt::Bytes EncodeInt16(std::int16_t i);
rt::Bytes EncodeInt32(std::int32_t i);
rt::Bytes EncodeInt64(std::int64_t i);
rt::Bytes EncodeUint16(std::uint16_t i);
rt::Bytes EncodeUint32(std::uint32_t i);
rt::Bytes EncodeUint64(std::uint64_t i);

// The first n bytes of b when it has that many (sharing b's buffer); else
// a copy of b in n bytes with zeros added after it.
rt::Bytes LeFillUpSize(const rt::Bytes& b, std::size_t n);
// As LeFillUpSize, but a shorter b is copied to the end of the n bytes.
rt::Bytes BeFillUpSize(const rt::Bytes& b, std::size_t n);

std::int64_t LeDecodeToInt64(const rt::Bytes& b);
std::uint64_t LeDecodeToUint64(const rt::Bytes& b);
float LeDecodeToFloat32(const rt::Bytes& b);
double LeDecodeToFloat64(const rt::Bytes& b);
std::int64_t BeDecodeToInt64(const rt::Bytes& b);
std::uint64_t BeDecodeToUint64(const rt::Bytes& b);

std::int64_t DecodeToInt64(const rt::Bytes& b);
std::uint64_t DecodeToUint64(const rt::Bytes& b);
float DecodeToFloat32(const rt::Bytes& b);
double DecodeToFloat64(const rt::Bytes& b);

}  // namespace ybinary
