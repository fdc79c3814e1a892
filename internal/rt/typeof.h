// TypeOf<T>(): the descriptor of a C++ type standing for a Go type, made on
// first use. The types with descriptors are the scalars of scalar.h,
// std::string, std::array, Slice, Map, Ptr, Func, Any, error, records
// (record.h) and named types (scalar.h).
#pragma once

#include <array>
#include <complex>
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "internal/rt/any.h"
#include "internal/rt/call.h"
#include "internal/rt/func.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "internal/rt/scalar.h"

namespace rt {

class FmtState;

// Named types (scalar.h): a type over another one with a Go name of its own.
template <class T>
concept NamedType = requires {
  T::yx_named_name;
  typename T::underlying_type;
};

namespace detail {

template <class T>
struct Describe;  // specialised below for every type with a descriptor

std::string PackageName(std::string_view pkg_path);  // last element of the path
std::size_t HashCombine(std::size_t seed, std::size_t h);
bool RecordEqual(const Type* t, const void* a, const void* b);
std::size_t RecordHash(const Type* t, const void* a);
void PublishPtrTo(const Type* elem, const Type* ptr);

// ---- hooks found at compile time --------------------------------------

// Where a hook finds its receiver, given the address of a value of the
// descriptor's type: the value itself (only members callable on a const T,
// Go's value receivers), the pointee of a Ptr<T>, or the object of an error
// handle (also members that need a mutable T, Go's pointer receivers).
template <class T>
struct ValueRecv {
  static constexpr bool kMutable = false;
  static T& Get(const void* p) { return *const_cast<T*>(static_cast<const T*>(p)); }
};
template <class T>
struct PtrRecv {
  static constexpr bool kMutable = true;
  static T& Get(const void* p) { return **static_cast<const Ptr<T>*>(p); }
};
template <class T>
struct ErrorRecv {
  static constexpr bool kMutable = true;
  static T& Get(const void* p) { return *static_cast<T*>(static_cast<const error*>(p)->get()); }
};

template <class T, bool Mutable>
using Recv = std::conditional_t<Mutable, T&, const T&>;

template <class T, bool M>
concept HookString = requires(Recv<T, M> t) {
  { t.String() } -> std::convertible_to<std::string>;
};
template <class T, bool M>
concept HookError = requires(Recv<T, M> t) {
  { t.Error() } -> std::convertible_to<std::string>;
};
template <class T, bool M>
concept HookGoString = requires(Recv<T, M> t) {
  { t.GoString() } -> std::convertible_to<std::string>;
};
template <class T, bool M>
concept HookFormat = requires(Recv<T, M> t, FmtState& s) { t.Format(s, char32_t{}); };
template <class T, bool M>
concept HookMarshalJSON = requires(Recv<T, M> t) {
  { t.MarshalJSON() } -> std::same_as<Result<Bytes>>;
};
template <class T, bool M>
concept HookMarshalText = requires(Recv<T, M> t) {
  { t.MarshalText() } -> std::same_as<Result<Bytes>>;
};
template <class T, bool M>
concept HookUnmarshalJSON = requires(Recv<T, M> t, const Bytes& b) {
  { t.UnmarshalJSON(b) } -> std::same_as<error>;
};
template <class T, bool M>
concept HookUnmarshalText = requires(Recv<T, M> t, const Bytes& b) {
  { t.UnmarshalText(b) } -> std::same_as<error>;
};
template <class T, bool M>
concept HookUnmarshalValue = requires(Recv<T, M> t, const Any& v) {
  { t.UnmarshalValue(v) } -> std::same_as<error>;
};
template <class T, bool M>
concept HookDeepCopy = requires(Recv<T, M> t) {
  { t.DeepCopy() } -> std::same_as<Any>;
};
template <class T, bool M>
concept HookSet = requires(Recv<T, M> t, const Any& v) {
  { t.Set(v) } -> std::same_as<Any>;
};
template <class T, bool M>
concept HookInterfaces = requires(Recv<T, M> t) {
  { t.Interfaces() } -> std::same_as<AnyList>;
};
template <class T, bool M>
concept HookMapStrAny = requires(Recv<T, M> t) {
  { t.MapStrAny() } -> std::same_as<AnyMap>;
};

// Time values (Go's iTime): a zero test beside the calendar date.
template <class T, bool M>
concept HookIsZero = requires(Recv<T, M> t) {
  { t.IsZero() } -> std::same_as<bool>;
  t.Date();
};

template <class T, class R>
void FillHooks(Hooks& h) {
  constexpr bool M = R::kMutable;
  if constexpr (HookString<T, M>) h.String = [](const void* p) -> std::string { return R::Get(p).String(); };
  if constexpr (HookError<T, M>) h.Error = [](const void* p) -> std::string { return R::Get(p).Error(); };
  if constexpr (HookGoString<T, M>) h.GoString = [](const void* p) -> std::string { return R::Get(p).GoString(); };
  if constexpr (HookFormat<T, M>) h.Format = [](const void* p, FmtState& s, char32_t verb) { R::Get(p).Format(s, verb); };
  if constexpr (HookMarshalJSON<T, M>) h.MarshalJSON = [](const void* p) { return R::Get(p).MarshalJSON(); };
  if constexpr (HookMarshalText<T, M>) h.MarshalText = [](const void* p) { return R::Get(p).MarshalText(); };
  if constexpr (HookUnmarshalJSON<T, M>) h.UnmarshalJSON = [](void* p, const Bytes& b) { return R::Get(p).UnmarshalJSON(b); };
  if constexpr (HookUnmarshalText<T, M>) h.UnmarshalText = [](void* p, const Bytes& b) { return R::Get(p).UnmarshalText(b); };
  if constexpr (HookUnmarshalValue<T, M>) h.UnmarshalValue = [](void* p, const Any& v) { return R::Get(p).UnmarshalValue(v); };
  if constexpr (HookDeepCopy<T, M>) h.DeepCopy = [](const void* p) { return R::Get(p).DeepCopy(); };
  if constexpr (HookSet<T, M>) h.Set = [](void* p, const Any& v) { return R::Get(p).Set(v); };
  if constexpr (HookInterfaces<T, M>) h.Interfaces = [](const void* p) { return Any(R::Get(p).Interfaces()); };
  if constexpr (HookMapStrAny<T, M>) h.MapStrAny = [](const void* p) { return Any(R::Get(p).MapStrAny()); };
  if constexpr (HookIsZero<T, M>) h.IsZero = [](const void* p) { return R::Get(p).IsZero(); };
}

// ---- hooks promoted from embedded fields ------------------------------

// Chooses, for every hook the record does not declare, the embedded field
// whose type offers it at the shallowest depth (none when two tie), and
// takes that field's promoted form. pointer_receivers: the hooks are those
// of a pointer to the record.
void PromoteEmbeddedHooks(Hooks& own, const std::vector<StructField>& fields, bool pointer_receivers);

template <class T>
struct IsPtr : std::false_type {};
template <class T>
struct IsPtr<Ptr<T>> : std::true_type {};

// ---- methods (method.h) ----------------------------------------------

// The method set's table and the declared methods of T, in its descriptor.
template <class T>
void FillMethodSet(Type& t);

// A hook of record C that calls the same hook of its embedded field Member.
template <class C, auto Member, auto Slot, class Sig>
struct Promoted;
template <class C, auto Member, auto Slot, class R, class P, class... A>
struct Promoted<C, Member, Slot, R (*)(P, A...)> {
  using F = std::remove_cvref_t<decltype(std::declval<C&>().*Member)>;

  // The receiver is a C: the field's own descriptor has its value hooks
  // (all of a pointee's, when the field is an embedded pointer, which
  // panic on a nil one as any dereference of it does).
  static R OnValue(P record, A... args) {
    F& field = const_cast<C*>(static_cast<const C*>(record))->*Member;
    return (TypeOf<F>()->hooks.*Slot)(&field, std::forward<A>(args)...);
  }

  // The receiver is a Ptr<C>: a field held by value is reached through a
  // pointer into the record, so its pointer hooks apply too.
  static R OnPointer(P record_ptr, A... args) {
    const Ptr<C>& ptr = *static_cast<const Ptr<C>*>(record_ptr);
    F& field = (*ptr).*Member;
    if constexpr (IsPtr<F>::value) {
      return (TypeOf<F>()->hooks.*Slot)(&field, std::forward<A>(args)...);
    } else {
      Ptr<F> alias = ptr.Alias(&field);
      return (TypeOf<Ptr<F>>()->hooks.*Slot)(&alias, std::forward<A>(args)...);
    }
  }
};

#define YX_RT_PROMOTE_VALUE(name) \
  h.name = &Promoted<C, Member, &Hooks::name, decltype(Hooks::name)>::OnValue;
#define YX_RT_PROMOTE_PTR(name) \
  h.name = &Promoted<C, Member, &Hooks::name, decltype(Hooks::name)>::OnPointer;

template <class C, auto Member>
const Hooks* PromotedValueHooks() {
  static const Hooks hooks = [] {
    Hooks h;
    YX_RT_FOR_EACH_HOOK(YX_RT_PROMOTE_VALUE)
    return h;
  }();
  return &hooks;
}

template <class C, auto Member>
const Hooks* PromotedPtrHooks() {
  static const Hooks hooks = [] {
    Hooks h;
    YX_RT_FOR_EACH_HOOK(YX_RT_PROMOTE_PTR)
    return h;
  }();
  return &hooks;
}

#undef YX_RT_PROMOTE_VALUE
#undef YX_RT_PROMOTE_PTR

// ---- operations every descriptor has ----------------------------------

template <class T>
concept GoComparable = requires(const T& a, const T& b) {
  { a == b } -> std::convertible_to<bool>;
};

// Whether an Any keeps a T in place rather than in a shared block.
template <class T>
inline constexpr bool kStoresInline =
    sizeof(T) <= Any::kInlineSize && alignof(T) <= Any::kInlineAlign && std::is_nothrow_move_constructible_v<T>;

// The runtime's handles live in place: putting one in an Any allocates
// nothing. Their layouts do not depend on the element types.
static_assert(kStoresInline<std::string> && kStoresInline<error>);
static_assert(kStoresInline<Slice<Any>> && kStoresInline<Slice<std::string>> && kStoresInline<Bytes>);
static_assert(kStoresInline<Map<std::string, Any>> && kStoresInline<Map<Any, Any>>);
static_assert(kStoresInline<Ptr<Any>> && kStoresInline<Ptr<std::string>>);
static_assert(sizeof(Any) == 5 * sizeof(void*));

// Types whose values may move by their bytes, the source then forgotten
// rather than destroyed: the runtime's handles (shared pointers and counted
// tables) are; std::string is not (it may point into itself).
template <class T>
struct Relocatable : std::is_trivially_copyable<T> {};
template <class E>
struct Relocatable<Slice<E>> : std::true_type {};
template <class K, class V>
struct Relocatable<Map<K, V>> : std::true_type {};
template <class E>
struct Relocatable<Ptr<E>> : std::true_type {};
template <>
struct Relocatable<error> : std::true_type {};

template <class T>
void FillCommon(Type& t) {
  t.size = sizeof(T);
  t.align = alignof(T);
  t.inline_storage = kStoresInline<T>;
  t.trivial = std::is_trivially_copyable_v<T>;
  t.relocatable = Relocatable<T>::value;
  t.construct = [](void* p) { new (p) T(); };
  t.copy_construct = [](void* d, const void* s) { new (d) T(*static_cast<const T*>(s)); };
  t.move_construct = [](void* d, void* s) { new (d) T(std::move(*static_cast<T*>(s))); };
  t.assign = [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); };
  t.destroy = [](void* p) { static_cast<T*>(p)->~T(); };
}

template <class T>
void FillScalar(Type& t, Kind k, const char* name) {
  t.kind = k;
  t.name = name;
  t.equal = [](const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); };
  t.hash = [](const void* a) { return std::hash<T>()(*static_cast<const T*>(a)); };
}

#define YX_RT_SCALAR(CppType, GoKind, GoName)                               \
  template <>                                                             \
  struct Describe<CppType> {                                              \
    static void Fill(Type& t) { FillScalar<CppType>(t, Kind::GoKind, GoName); } \
  };
YX_RT_SCALAR(bool, Bool, "bool")
YX_RT_SCALAR(signed char, Int8, "int8")
YX_RT_SCALAR(unsigned char, Uint8, "uint8")
YX_RT_SCALAR(short, Int16, "int16")
YX_RT_SCALAR(unsigned short, Uint16, "uint16")
YX_RT_SCALAR(Int, Int, "int")
YX_RT_SCALAR(Uint, Uint, "uint")
YX_RT_SCALAR(std::int64_t, Int64, "int64")
YX_RT_SCALAR(std::uint64_t, Uint64, "uint64")
YX_RT_SCALAR(Int32, Int32, "int32")
YX_RT_SCALAR(Uint32, Uint32, "uint32")
YX_RT_SCALAR(Uintptr, Uintptr, "uintptr")
YX_RT_SCALAR(float, Float32, "float32")
YX_RT_SCALAR(double, Float64, "float64")
YX_RT_SCALAR(std::string, String, "string")
#undef YX_RT_SCALAR

template <class T>
  requires kRefusedInteger<T>
struct Describe<T> {
  static_assert(!kRefusedInteger<T>, YX_RT_REFUSED_INTEGER_TEXT);
  static void Fill(Type&);
};

template <class F, Kind K>
struct DescribeComplex {
  static void Fill(Type& t) {
    t.kind = K;
    t.name = K == Kind::Complex64 ? "complex64" : "complex128";
    t.equal = [](const void* a, const void* b) {
      return *static_cast<const std::complex<F>*>(a) == *static_cast<const std::complex<F>*>(b);
    };
    t.hash = [](const void* a) {
      auto c = static_cast<const std::complex<F>*>(a);
      return HashCombine(std::hash<F>()(c->real()), std::hash<F>()(c->imag()));
    };
  }
};
template <>
struct Describe<std::complex<float>> : DescribeComplex<float, Kind::Complex64> {};
template <>
struct Describe<std::complex<double>> : DescribeComplex<double, Kind::Complex128> {};

template <class E>
struct Describe<Slice<E>> {
  using S = Slice<E>;
  static void Fill(Type& t) {
    t.kind = Kind::Slice;
    t.elem = TypeOf<E>();
    t.name = "[]" + t.elem->name;
    static const SliceOps ops{
        [](const void* p) { return static_cast<const S*>(p)->Len(); },
        [](const void* p) { return static_cast<const S*>(p)->Cap(); },
        [](const void* p, std::size_t i) -> void* { return &(*static_cast<const S*>(p))[i]; },
        [](const void* p) { return static_cast<const S*>(p)->IsNil(); },
        [](void* p, std::size_t len, std::size_t cap) { *static_cast<S*>(p) = S::Make(len, cap); },
        [](void* p, const void* e) { static_cast<S*>(p)->Append(*static_cast<const E*>(e)); },
        [](void* p, std::size_t len) { *static_cast<S*>(p) = static_cast<S*>(p)->Sub(0, len); },
        [](const void* p) { return static_cast<const S*>(p)->Identity(); },
        [](void* p) -> void* {
          S& s = *static_cast<S*>(p);
          s.Append(E{});
          return &s[s.Len() - 1];
        },
    };
    t.slice = &ops;
  }
};

template <class E, std::size_t N>
struct Describe<std::array<E, N>> {
  using A = std::array<E, N>;
  static void Fill(Type& t) {
    t.kind = Kind::Array;
    t.elem = TypeOf<E>();
    t.len = N;
    t.name = "[" + std::to_string(N) + "]" + t.elem->name;
    static const SliceOps ops{
        [](const void*) { return N; },
        [](const void*) { return N; },
        [](const void* p, std::size_t i) -> void* { return const_cast<E*>(&(*static_cast<const A*>(p))[i]); },
        [](const void*) { return false; },
        nullptr,
        nullptr,
        nullptr,
        [](const void* p) -> const void* { return p; },
    };
    t.slice = &ops;
    if (t.elem->equal) {
      t.equal = [](const void* a, const void* b) {
        const Type* e = TypeOf<E>();
        for (std::size_t i = 0; i < N; ++i) {
          if (!e->equal(&(*static_cast<const A*>(a))[i], &(*static_cast<const A*>(b))[i])) return false;
        }
        return true;
      };
    }
    if (t.elem->hash) {
      t.hash = [](const void* a) {
        const Type* e = TypeOf<E>();
        std::size_t h = N;
        for (const E& item : *static_cast<const A*>(a)) h = HashCombine(h, e->hash(&item));
        return h;
      };
    }
  }
};

template <class K, class V>
struct Describe<Map<K, V>> {
  using M = Map<K, V>;
  static constexpr void* (*FindText())(const void*, std::string_view) {
    if constexpr (std::is_same_v<K, std::string>) {
      return [](const void* p, std::string_view k) -> void* { return static_cast<const M*>(p)->Find(k); };
    } else if constexpr (std::is_same_v<K, Any>) {
      return [](const void* p, std::string_view k) -> void* { return static_cast<const M*>(p)->Find(Any(k)); };
    } else {
      return nullptr;
    }
  }
  static void Fill(Type& t) {
    t.kind = Kind::Map;
    t.key = TypeOf<K>();
    t.elem = TypeOf<V>();
    t.name = "map[" + t.key->name + "]" + t.elem->name;
    static const MapOps ops{
        [](const void* p) { return static_cast<const M*>(p)->Len(); },
        [](const void* p) { return static_cast<const M*>(p)->IsNil(); },
        [](void* p) { *static_cast<M*>(p) = M::Make(); },
        [](const void* p, const void* k) -> void* { return static_cast<const M*>(p)->Find(*static_cast<const K*>(k)); },
        [](void* p, const void* k, const void* v) {
          static_cast<M*>(p)->Set(*static_cast<const K*>(k), *static_cast<const V*>(v));
        },
        [](void* p, const void* k) { return static_cast<M*>(p)->Delete(*static_cast<const K*>(k)); },
        [](const void* p, const std::function<bool(const void*, void*)>& f) {
          for (auto& [k, v] : *static_cast<const M*>(p)) {
            if (!f(&k, &v)) break;
          }
        },
        [](const void* p) { return static_cast<const M*>(p)->Identity(); },
        FindText(),
    };
    t.map = &ops;
  }
};

template <class E>
struct Describe<Ptr<E>> {
  using P = Ptr<E>;
  static void Fill(Type& t) {
    t.kind = Kind::Ptr;
    t.elem = TypeOf<E>();
    t.name = "*" + t.elem->name;
    static const PtrOps ops{
        [](const void* p) { return static_cast<const P*>(p)->IsNil(); },
        [](const void* p) -> void* { return static_cast<const P*>(p)->get(); },
        [](void* p) { *static_cast<P*>(p) = New<E>(); },
        [](void* p) { *static_cast<P*>(p) = nullptr; },
        [](const void* p) -> const void* { return static_cast<const P*>(p)->get(); },
        [](void* p, void* target, const std::shared_ptr<void>& owner) {
          *static_cast<P*>(p) = P(std::shared_ptr<E>(owner, static_cast<E*>(target)));
        },
    };
    t.ptr = &ops;
    t.equal = [](const void* a, const void* b) { return *static_cast<const P*>(a) == *static_cast<const P*>(b); };
    t.hash = [](const void* a) { return std::hash<const void*>()(static_cast<const P*>(a)->get()); };
    FillHooks<E, PtrRecv<E>>(t.hooks);
    if constexpr (Record<E>) PromoteEmbeddedHooks(t.hooks, TypeOf<E>()->fields, true);
    if constexpr (Record<E> || NamedType<E> || requires { E::yx_method_count(DeclRank<0>{}); }) FillMethodSet<P>(t);
  }
  static void Publish(const Type* t) { PublishPtrTo(t->elem, t); }
};

std::string FuncName(const std::vector<const Type*>& in, const std::vector<const Type*>& out, bool variadic);

template <class T>
struct FuncResults {
  static std::vector<const Type*> Get() { return {TypeOf<T>()}; }
};
template <>
struct FuncResults<void> {
  static std::vector<const Type*> Get() { return {}; }
};
template <class T>
struct FuncResults<Result<T>> {
  static std::vector<const Type*> Get() { return {TypeOf<T>(), TypeOf<error>()}; }
};

template <class R, class... A>
struct Describe<Func<R(A...)>> {
  using F = Func<R(A...)>;
  static void Fill(Type& t) {
    using Call = Caller<R, std::remove_cvref_t<A>...>;
    t.kind = Kind::Func;
    t.in = {TypeOf<typename ParamType<std::remove_cvref_t<A>>::type>()...};
    t.out = FuncResults<R>::Get();
    t.variadic = Call::kVariadic;
    t.name = FuncName(t.in, t.out, t.variadic);
    static const FuncOps ops{
        [](const void* p) { return static_cast<const F*>(p)->IsNil(); },
        [](const void* p, std::span<const CallArg> args) {
          const F& f = *static_cast<const F*>(p);
          if (f.IsNil()) ThrowNilFuncCall();
          auto bound = [&f](const std::remove_cvref_t<A>&... a) -> R { return f(a...); };
          return Call::Call(bound, args);
        },
    };
    t.func = &ops;
  }
};

void FillAnyType(Type& t);    // interface {}
void FillErrorType(Type& t);  // error
template <>
struct Describe<Any> {
  static void Fill(Type& t) { FillAnyType(t); }
};
template <>
struct Describe<error> {
  static void Fill(Type& t) { FillErrorType(t); }
};

template <Record R>
struct Describe<R> {
  static void Fill(Type& t) {
    t.kind = Kind::Struct;
    t.pkg_path = R::yx_record_pkg;
    t.type_name = R::yx_record_name;
    t.name = PackageName(t.pkg_path) + "." + t.type_name;
    RecordBuilder b(t.pkg_path);
    CollectFields<R>(b);
    t.fields = b.Take();
    t.equal = [](const void* a, const void* b) { return RecordEqual(TypeOf<R>(), a, b); };
    t.hash = [](const void* a) { return RecordHash(TypeOf<R>(), a); };
    t.ptr_to_fn = &TypeOf<Ptr<R>>;
    FillHooks<R, ValueRecv<R>>(t.hooks);
    PromoteEmbeddedHooks(t.hooks, t.fields, false);
    FillMethodSet<R>(t);
  }
};

template <NamedType N>
struct Describe<N> {
  using U = typename N::underlying_type;
  static void Fill(Type& t) {
    Describe<U>::Fill(t);  // kind, operations and comparison of the underlying type
    t.pkg_path = N::yx_named_pkg;
    t.type_name = N::yx_named_name;
    t.name = PackageName(t.pkg_path) + "." + t.type_name;
    t.hooks = Hooks{};
    t.ptr_to_fn = &TypeOf<Ptr<N>>;
    FillHooks<N, ValueRecv<N>>(t.hooks);
    FillMethodSet<N>(t);
  }
};

template <class T>
const Type* MakeType() {
  Type* t = new Type();  // descriptors live until the process ends
  FillCommon<T>(*t);
  Describe<T>::Fill(*t);
  if constexpr (requires { Describe<T>::Publish(t); }) Describe<T>::Publish(t);
  return t;
}

}  // namespace detail

// Whether a value of T can be placed in an Any (C++ int and unsigned as Go's
// int and uint).
template <class T>
concept HasGoType = requires { detail::Describe<typename GoValueType<std::remove_cvref_t<T>>::type>::Fill; };

template <class T>
const Type* TypeOf() {
  static const Type* const t = detail::MakeType<std::remove_cvref_t<T>>();
  return t;
}

// Descriptor of an error class E (derived from ErrorBase): Go's pointer to
// an error record, held as an rt::error. go_name is what %T prints
// ("*yerror.Error"); E's GoType() returns ErrorTypeOf<E>(go_name).
namespace detail {
void FillErrorClass(Type& t, const char* go_name);
}
template <class E>
const Type* ErrorTypeOf(const char* go_name) {
  static const Type* const t = [go_name] {
    Type* t = new Type();
    detail::FillCommon<error>(*t);
    detail::FillErrorClass(*t, go_name);
    detail::FillHooks<E, detail::ErrorRecv<E>>(t->hooks);
    return t;
  }();
  return t;
}

// ---- Any's templates ----------------------------------------------------

template <NotAny T>
  requires(!std::is_convertible_v<T, error> && !std::is_same_v<std::decay_t<T>, const char*> &&
           !std::is_same_v<std::decay_t<T>, char*>)
Any::Any(T&& v) {
  using D = std::remove_cvref_t<T>;
  using G = typename GoValueType<D>::type;
  static_assert(HasGoType<D>, "this C++ type has no Go type descriptor");
  if constexpr (std::is_same_v<G, D>) {
    Emplace<D>(std::forward<T>(v));
  } else {
    Emplace<G>(G(v));
  }
}

template <class T, class... Args>
T& Any::Emplace(Args&&... args) {
  static_assert(std::is_same_v<T, std::remove_cvref_t<T>> && std::is_same_v<typename GoValueType<T>::type, T>,
                "Emplace takes the C++ type of a Go type: rt::Int for Go's int");
  const Type* t = TypeOf<T>();
  Reset();
  T* made;
  if constexpr (detail::kStoresInline<T>) {
    made = new (buf_) T(std::forward<Args>(args)...);
  } else {
    auto block = std::make_shared<T>(std::forward<Args>(args)...);
    made = block.get();
    new (buf_) Heap(std::move(block));
  }
  t_ = t;
  return *made;
}

template <class T>
const T* Any::As() const& {
  if (t_ != TypeOf<T>()) return nullptr;
  return static_cast<const T*>(data());
}

}  // namespace rt

// The method tables' templates complete what the descriptors refer to; every
// user of typeof.h gets them, whichever of the two headers comes first.
#include "internal/rt/method.h"
