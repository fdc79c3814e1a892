// Go scalar types that C++ cannot tell apart by itself.
//
// The fixed table from C++ to Go: bool -> bool; signed char -> int8;
// unsigned char -> uint8 (byte); short -> int16; unsigned short -> uint16;
// int -> int; unsigned -> uint; long and long long -> int64; unsigned long and
// unsigned long long -> uint64; float -> float32; double -> float64;
// std::complex<float> -> complex64; std::complex<double> -> complex128;
// std::string -> string. Go's int32, uint32 and uintptr are the wrappers below.
#pragma once

#include <cstdint>
#include <functional>

namespace rt {

#define YX_RT_SCALAR_WRAPPER(Name, Rep)                            \
  struct Name {                                                    \
    Rep v = 0;                                                     \
    constexpr Name() = default;                                    \
    constexpr Name(Rep x) : v(x) {}                                \
    constexpr operator Rep() const { return v; }                   \
    friend constexpr bool operator==(Name a, Name b) { return a.v == b.v; } \
  };

YX_RT_SCALAR_WRAPPER(Int32, std::int32_t)
YX_RT_SCALAR_WRAPPER(Uint32, std::uint32_t)
YX_RT_SCALAR_WRAPPER(Uintptr, std::uintptr_t)
#undef YX_RT_SCALAR_WRAPPER

// Go's rune is int32 itself.
using Rune = Int32;

// Base of a named type over a scalar or text: type Status int becomes
//   struct Status : rt::Named<int> { YX_NAMED_TYPE("Status", "example.com/app/model"); };
// Hooks (String, ...) are declared in the struct body as usual.
template <class U>
struct Named {
  using underlying_type = U;
  U v{};
  Named() = default;
  Named(U x) : v(static_cast<U&&>(x)) {}
  operator const U&() const { return v; }
  friend bool operator==(const Named& a, const Named& b) { return a.v == b.v; }
};

#define YX_NAMED_TYPE(GoName, PkgPath)                                  \
  using Named::Named;                                                   \
  static constexpr const char* yx_named_name = GoName;                  \
  static constexpr const char* yx_named_pkg = PkgPath

}  // namespace rt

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
