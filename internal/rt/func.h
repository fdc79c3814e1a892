// Go's func values: a nullable callable; a default-made Func is nil.
//
//   rt::Func<std::string(std::string, rt::Variadic<rt::Any>)> join = ...;  // func(string, ...interface {}) string
//   join(",", {1, "a"});
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

#include "internal/rt/slice.h"

namespace rt {

// Go's variadic parameter ...E, the last parameter of a func or method
// type: a []E, as Go's function body sees it, given as a list of items.
template <class E>
class Variadic : public Slice<E> {
 public:
  using Slice<E>::Slice;
  Variadic() = default;
  Variadic(Slice<E> items) : Slice<E>(std::move(items)) {}
};

template <class Sig>
class Func;

template <class R, class... A>
class Func<R(A...)> {
 public:
  using signature = R(A...);
  Func() = default;
  Func(std::nullptr_t) {}
  template <class F>
    requires std::is_invocable_r_v<R, F&, A...> && (!std::is_same_v<std::decay_t<F>, Func>)
  Func(F f) : f_(std::move(f)) {}

  bool IsNil() const { return !f_; }
  explicit operator bool() const { return static_cast<bool>(f_); }
  R operator()(A... a) const { return f_(std::forward<A>(a)...); }

 private:
  std::function<R(A...)> f_;
};

}  // namespace rt
