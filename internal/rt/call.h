// Calls through descriptors, as reflect's Call makes them: each argument
// checked against its parameter type and read where it lies, a variadic
// ...E taking the arguments from its position on, the results boxed.
// Included through typeof.h.
#pragma once

#include <cstddef>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "internal/rt/any.h"
#include "internal/rt/func.h"

namespace rt::detail {

[[noreturn]] void ThrowCallArgCount(std::size_t got, std::size_t want);
[[noreturn]] void ThrowCallArgType(const CallArg& arg, const Type* want);
[[noreturn]] void ThrowVariadicArgType(const CallArg& arg, const Type* elem);
[[noreturn]] void ThrowNilFuncCall();
const error& NilError();

// Views of a call's arguments: up to 8 in place, more on the heap.
class CallArgs {
 public:
  template <class T, class View>
  CallArgs(std::span<const T> args, View view) {
    CallArg* out = inline_;
    if (args.size() > kInline) {
      heap_.resize(args.size());
      out = heap_.data();
    }
    for (std::size_t i = 0; i < args.size(); ++i) out[i] = view(args[i]);
    view_ = {out, args.size()};
  }
  CallArgs(const CallArgs&) = delete;
  CallArgs& operator=(const CallArgs&) = delete;
  operator std::span<const CallArg>() const { return view_; }

 private:
  static constexpr std::size_t kInline = 8;
  CallArg inline_[kInline];
  std::vector<CallArg> heap_;
  std::span<const CallArg> view_;
};

template <class T>
struct IsVariadic : std::false_type {};
template <class E>
struct IsVariadic<Variadic<E>> : std::true_type {};

// The Go type of a parameter: a variadic ...E is a []E.
template <class P>
struct ParamType {
  using type = P;
};
template <class E>
struct ParamType<Variadic<E>> {
  using type = Slice<E>;
};

// An argument as a value of parameter type P: it fits when it is
// assignable to P as reflect's Call requires (the type itself; anything for
// interface {}; an error or nothing for error).
template <class P>
struct ArgOf {
  static bool Fits(const CallArg& a) { return a.type == TypeOf<P>(); }
  static const P& Read(const CallArg& a, Any&) { return *static_cast<const P*>(a.data); }
};
template <>
struct ArgOf<Any> {
  static bool Fits(const CallArg&) { return true; }
  static const Any& Read(const CallArg& a, Any& scratch) {
    if (a.boxed) return *a.boxed;
    if (a.type == TypeOf<Any>()) return *static_cast<const Any*>(a.data);
    if (a.type) scratch = a.type->kind == Kind::Interface ? a.type->iface->get(a.data) : Any::FromData(a.type, a.data);
    return scratch;
  }
};
template <>
struct ArgOf<error> {
  static bool Fits(const CallArg& a) { return !a.type || a.type->is_error_handle || a.type == TypeOf<error>(); }
  static const error& Read(const CallArg& a, Any&) { return a.type ? *static_cast<const error*>(a.data) : NilError(); }
};

template <class P>
void CheckArg(const CallArg& a) {
  if (!ArgOf<P>::Fits(a)) ThrowCallArgType(a, TypeOf<P>());
}

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};

// The results moved into their slots (a list would copy them in).
template <class R>
Slice<Any> BoxResults(R&& r) {
  if constexpr (IsResult<std::remove_cvref_t<R>>::value) {
    Slice<Any> out = Slice<Any>::Make(2);
    out[0] = Any(std::move(r.value));
    out[1] = Any(r.err);
    return out;
  } else {
    Slice<Any> out = Slice<Any>::Make(1);
    out[0] = Any(std::forward<R>(r));
    return out;
  }
}

template <class R, class F, class... A>
Slice<Any> Boxed(F& f, const A&... args) {
  if constexpr (std::is_void_v<R>) {
    f(args...);
    return {};
  } else {
    return BoxResults(f(args...));
  }
}

template <class R, class... P>
struct Caller {
  static constexpr std::size_t kCount = sizeof...(P);
  using Params = std::tuple<P...>;
  static constexpr bool kVariadic = [] {
    if constexpr (kCount == 0) {
      return false;
    } else {
      return IsVariadic<std::tuple_element_t<kCount - 1, Params>>::value;
    }
  }();
  static constexpr std::size_t kFixed = kVariadic ? kCount - 1 : kCount;

  template <class F>
  static Slice<Any> Call(F& f, std::span<const CallArg> args) {
    if (kVariadic ? args.size() < kFixed : args.size() != kCount) ThrowCallArgCount(args.size(), kFixed);
    return CallFixed(f, args, std::make_index_sequence<kFixed>{});
  }

  template <class F, std::size_t... I>
  static Slice<Any> CallFixed(F& f, std::span<const CallArg> args, std::index_sequence<I...>) {
    (CheckArg<std::tuple_element_t<I, Params>>(args[I]), ...);  // in order, as Go reports the first misfit
    Any scratch[kFixed + 1];
    if constexpr (kVariadic) {
      using V = std::tuple_element_t<kCount - 1, Params>;
      using E = typename V::value_type;
      V rest = Slice<E>::Make(0, args.size() - kFixed);
      for (std::size_t i = kFixed; i < args.size(); ++i) {
        if (!ArgOf<E>::Fits(args[i])) ThrowVariadicArgType(args[i], TypeOf<E>());
        rest.Append(ArgOf<E>::Read(args[i], scratch[kFixed]));
      }
      return Boxed<R>(f, ArgOf<std::tuple_element_t<I, Params>>::Read(args[I], scratch[I])..., rest);
    } else {
      return Boxed<R>(f, ArgOf<std::tuple_element_t<I, Params>>::Read(args[I], scratch[I])...);
    }
  }
};

}  // namespace rt::detail
