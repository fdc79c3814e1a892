// The conversion methods found by name and signature (Bool, Int64, Ints,
// YTime, ...): those without a fixed hook slot in the type's descriptor.
#pragma once

#include <string_view>

#include "internal/rt/typeof.h"

namespace yconv::detail {

// A method of a known signature R(A...), called with the address of a
// value of the type it was found on.
template <class Sig>
class Method;
template <class R, class... A>
class Method<R(A...)> {
 public:
  explicit operator bool() const { return false; }
  R operator()(const void*, const A&...) const { return R{}; }
};

// The method named name of t's method set when it has exactly the signature
// Sig, else an empty Method. Types declare no methods beyond their fixed
// hooks yet, so none is found.
template <class Sig>
Method<Sig> FindMethod(const rt::Type* t, std::string_view name) {
  return {};
}

}  // namespace yconv::detail
