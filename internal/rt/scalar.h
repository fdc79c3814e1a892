// Go scalar types that C++ cannot tell apart by itself.
//
// The fixed table from C++ to Go: bool -> bool; signed char -> int8;
// unsigned char -> uint8 (byte); short -> int16; unsigned short -> uint16;
// std::int64_t -> int64; std::uint64_t -> uint64; float -> float32;
// double -> float64; std::complex<float> -> complex64;
// std::complex<double> -> complex128; std::string -> string. Go's int and
// uint (64 bits), int32 (rune), uint32 and uintptr are the wrappers below.
//
// C++ int and unsigned have no Go type of their own: a literal or variable of
// either placed in an Any is Go's int or uint (Any(5) holds an rt::Int), and
// everywhere else (record fields, list elements, map keys and values, TypeOf)
// they are refused at compile time, as is the other spelling of a 64-bit
// integer (long long where std::int64_t is long).
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "internal/rt/member_count.h"

namespace rt {

// An integer of Go's kind Name held in Rep; it converts to and from Rep
// implicitly, so arithmetic and ordering are those of Rep. Equality is
// declared here because an Any can be made from any of them.
#define YX_RT_SCALAR_WRAPPER(Name, Rep)                                     \
  struct Name {                                                             \
    using rep_type = Rep;                                                   \
    Rep v = 0;                                                              \
    constexpr Name() = default;                                             \
    constexpr Name(Rep x) : v(x) {}                                         \
    constexpr operator Rep() const { return v; }                            \
    constexpr Name& operator++() { ++v; return *this; }                     \
    constexpr Name& operator--() { --v; return *this; }                     \
    constexpr Name operator++(int) { return Name(v++); }                    \
    constexpr Name operator--(int) { return Name(v--); }                    \
    constexpr Name& operator+=(Rep x) { v += x; return *this; }             \
    constexpr Name& operator-=(Rep x) { v -= x; return *this; }             \
    constexpr Name& operator*=(Rep x) { v *= x; return *this; }             \
    constexpr Name& operator/=(Rep x) { v /= x; return *this; }             \
    constexpr Name& operator%=(Rep x) { v %= x; return *this; }             \
    friend constexpr bool operator==(Name a, Name b) { return a.v == b.v; } \
    template <class X>                                                      \
      requires std::is_arithmetic_v<X>                                      \
    friend constexpr bool operator==(Name a, X b) {                         \
      if constexpr (std::is_integral_v<X>) {                                \
        return std::cmp_equal(a.v, b);                                      \
      } else {                                                              \
        return a.v == b;                                                    \
      }                                                                     \
    }                                                                       \
  };

YX_RT_SCALAR_WRAPPER(Int, std::int64_t)
YX_RT_SCALAR_WRAPPER(Uint, std::uint64_t)
YX_RT_SCALAR_WRAPPER(Int32, std::int32_t)
YX_RT_SCALAR_WRAPPER(Uint32, std::uint32_t)
YX_RT_SCALAR_WRAPPER(Uintptr, std::uintptr_t)
#undef YX_RT_SCALAR_WRAPPER

// C++ integer types that would mean something else where a Go type is
// meant: int and unsigned, the second spelling of a 64-bit integer, and a
// 32-bit long.
template <class T>
inline constexpr bool kRefusedInteger =
    std::is_same_v<T, int> || std::is_same_v<T, unsigned> ||
    (std::is_integral_v<T> && sizeof(T) == 8 && !std::is_same_v<T, std::int64_t> &&
     !std::is_same_v<T, std::uint64_t>) ||
    (std::is_integral_v<T> && sizeof(T) == 4 && (std::is_same_v<T, long> || std::is_same_v<T, unsigned long>));

#define YX_RT_REFUSED_INTEGER_TEXT                                                            \
  "this C++ integer type has no Go type: Go's int is rt::Int and uint is rt::Uint (64 bits), " \
  "int64 is std::int64_t, uint64 std::uint64_t, int32 rt::Int32, uint32 rt::Uint32"

// The Go type a C++ value stands for when it is placed in an Any: C++ int
// and unsigned become Go's int and uint; every other type is itself.
template <class T>
struct GoValueType {
  using type = T;
};
template <>
struct GoValueType<int> {
  using type = Int;
};
template <>
struct GoValueType<unsigned> {
  using type = Uint;
};

// Go's rune is int32 itself.
using Rune = Int32;

// Base of a named type over a scalar or text: type Status int becomes
//   struct Status : rt::Named<rt::Int> { YX_NAMED_TYPE("Status", "example.com/app/model"); };
// Hooks (String, ...) are declared in the struct body as usual, methods with
// YX_METHOD (method.h).
template <class U>
struct Named {
  using underlying_type = U;
  U v{};
  Named() = default;
  Named(U x) : v(static_cast<U&&>(x)) {}
  // Status s = 5: the value converts to the underlying type first.
  template <class X>
    requires(std::is_arithmetic_v<X> && std::is_convertible_v<X, U>)
  Named(X x) : v(x) {}
  operator const U&() const { return v; }
  friend bool operator==(const Named& a, const Named& b) { return a.v == b.v; }
};

#define YX_NAMED_TYPE(GoName, PkgPath)                                  \
  using Named::Named;                                                   \
  static constexpr const char* yx_named_name = GoName;                  \
  static constexpr const char* yx_named_pkg = PkgPath;                  \
  static ::rt::DeclCount<0> yx_method_count(::rt::DeclRank<0>)

}  // namespace rt

template <>
struct std::hash<rt::Int> {
  std::size_t operator()(rt::Int x) const { return std::hash<std::int64_t>()(x.v); }
};
template <>
struct std::hash<rt::Uint> {
  std::size_t operator()(rt::Uint x) const { return std::hash<std::uint64_t>()(x.v); }
};
template <>
struct std::hash<rt::Int32> {
  std::size_t operator()(rt::Int32 x) const { return std::hash<std::int32_t>()(x.v); }
};
template <>
struct std::hash<rt::Uint32> {
  std::size_t operator()(rt::Uint32 x) const { return std::hash<std::uint32_t>()(x.v); }
};
template <>
struct std::hash<rt::Uintptr> {
  std::size_t operator()(rt::Uintptr x) const { return std::hash<std::uintptr_t>()(x.v); }
};
