// Methods: a type's method set as Go's reflection sees it, in the type's
// descriptor, found by name and called through it.
//
//   struct Build {
//     YX_RECORD(Build, "example.com/app/cmd");
//     YX_FIELD(Dir, "", std::string);
//     rt::Result<rt::Ptr<IndexOutput>> Index(const rt::Context& ctx, IndexInput in);
//     YX_METHOD(Index);
//     std::string Name() const;
//     YX_METHOD(Name);
//   };
//
// YX_METHOD(Name) follows the member function's declaration, in records and
// in named types alike. A const member has a value receiver (it is in the
// method sets of T and of *T); a non-const member has a pointer receiver
// (only in *T's). The methods of embedded fields are promoted as Go promotes
// them. Only exported (upper-case) methods can be declared: Go's reflection
// shows no others. Parameters are taken by value or by const reference; a
// method gives nothing, one value, or (T, error) as rt::Result<T>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "internal/rt/typeof.h"  // and call.h, which needs the descriptors first

namespace rt {

// A method as the type that declares it has it.
struct MethodDecl {
  std::string_view name;
  const Type* type = nullptr;  // the func type without the receiver
  bool pointer_receiver = false;
  // Both take the address of a value of the declaring type.
  Slice<Any> (*call)(const void* object, std::span<const CallArg> args) = nullptr;
  void (*typed)() = nullptr;  // R (*)(const void* object, const A&...) for the signature R(A...)
};

// From a record to the value one of its embedded fields holds.
struct MethodStep {
  void* (*field)(void* record) = nullptr;
  const PtrOps* deref = nullptr;  // an embedded pointer, followed to its pointee
};

// One method of a type's method set.
struct Method {
  std::string_view name;
  // The signature without the receiver: type->name is the text Go prints for
  // a method value's type ("func(context.Context, main.cBuildInput)
  // (*main.cBuildOutput, error)"), type->in and type->out the parameter and
  // result types.
  const Type* type = nullptr;
  bool pointer_receiver = false;  // declared with a pointer receiver
  int index = 0;                  // position in the method set
  int depth = 0;                  // 0 for the type's own methods, else the depth it is promoted from

  // reflect's Call on the value at receiver, a value of the method set's
  // type: the arguments must have the parameter types (an interface
  // parameter takes whatever it can hold); gives the results in order. A nil
  // pointer on the way to the declaring value throws Go's nil-dereference
  // panic.
  Slice<Any> Call(const void* receiver, std::span<const Any> args) const;
  Slice<Any> Call(const void* receiver, std::initializer_list<Any> args) const {
    return Call(receiver, std::span<const Any>(args.begin(), args.size()));
  }
  // The value of the declaring type that the method runs on.
  const void* Object(const void* receiver) const {
    return deref_receiver || !path.empty() ? Reach(receiver) : receiver;
  }
  // The same for a method of a pointer type's set reached from the
  // pointee (Go's x.M() on an addressable x, meaning (&x).M()).
  const void* ObjectOfPointee(const void* pointee) const { return path.empty() ? pointee : Walk(pointee); }

  // The first 8 bytes of the name, big-endian and zero-padded: ordered as
  // the names are, so that a search compares whole names only on a tie.
  static std::uint64_t NamePrefix(std::string_view name);

  std::uint64_t name_prefix = 0;
  const MethodDecl* decl = nullptr;
  const PtrOps* deref_receiver = nullptr;  // method sets of pointer types
  std::vector<MethodStep> path;            // promoted methods: the embedded fields in order

 private:
  const void* Reach(const void* receiver) const;
  const void* Walk(const void* from) const;
};

// A method of a signature known at compile time, called without boxing.
template <class Sig>
class MethodFunc;
template <class R, class... A>
class MethodFunc<R(A...)> {
  static_assert(std::is_same_v<R, std::remove_cvref_t<R>> && (std::is_same_v<A, std::remove_cvref_t<A>> && ...),
                "a method's signature names the Go types themselves: no references, no const");

 public:
  MethodFunc() = default;
  explicit operator bool() const { return m_ != nullptr; }
  const Method* method() const { return m_; }
  R operator()(const void* receiver, const A&... args) const {
    using Fn = R (*)(const void*, const A&...);
    return reinterpret_cast<Fn>(m_->decl->typed)(m_->Object(receiver), args...);
  }

 private:
  template <class Sig>
  friend MethodFunc<Sig> FindMethod(const Type* t, std::string_view name);
  explicit MethodFunc(const Method* m) : m_(m) {}
  const Method* m_ = nullptr;
};

// The method named name in t's method set when its signature is Sig, else an
// empty MethodFunc (also for a null t, the type of a nil Any), as in
// FindMethod<std::int64_t()>(t, "Int64"). Sig names the Go types themselves
// (no references, no const), rt::Result<T> for (T, error).
template <class Sig>
MethodFunc<Sig> FindMethod(const Type* t, std::string_view name);

namespace detail {

template <class... T>
inline constexpr bool kNever = false;

template <class C>
inline constexpr int kMethodCount = decltype(C::yx_method_count(DeclRank<kMaxMethods>{}))::value;

// The calls of member function P of C, whose signature is R(A...).
template <class C, auto P, bool Const, class R, class... A>
struct MethodThunk {
  static_assert(((!std::is_reference_v<A> ||
                  (std::is_lvalue_reference_v<A> && std::is_const_v<std::remove_reference_t<A>>)) &&
                 ...),
                "a method's parameters are taken by value or by const reference");
  using Out = std::remove_cvref_t<R>;

  static Out Typed(const void* object, const std::remove_cvref_t<A>&... args) {
    return (const_cast<C*>(static_cast<const C*>(object))->*P)(args...);
  }

  static Slice<Any> Call(const void* object, std::span<const CallArg> args) {
    auto bound = [object](const std::remove_cvref_t<A>&... a) -> Out { return Typed(object, a...); };
    return Caller<Out, std::remove_cvref_t<A>...>::Call(bound, args);
  }

  static MethodDecl Declare(std::string_view name) {
    MethodDecl d;
    d.name = name;
    d.type = TypeOf<Func<Out(std::remove_cvref_t<A>...)>>();
    d.pointer_receiver = !Const;
    d.call = &Call;
    d.typed = reinterpret_cast<void (*)()>(&Typed);
    return d;
  }
};

template <class C, auto P, class Sig = decltype(P)>
struct MemberMethod {
  static_assert(kNever<Sig>, "a method is a member function without volatile or ref-qualifier");
};
#define YX_RT_MEMBER_METHOD(Qualifiers, Const)                       \
  template <class C, auto P, class X, class R, class... A>           \
  struct MemberMethod<C, P, R (X::*)(A...) Qualifiers> : MethodThunk<C, P, Const, R, A...> {};
YX_RT_MEMBER_METHOD(, false)
YX_RT_MEMBER_METHOD(const, true)
YX_RT_MEMBER_METHOD(noexcept, false)
YX_RT_MEMBER_METHOD(const noexcept, true)
#undef YX_RT_MEMBER_METHOD

// The I-th method C declares with YX_METHOD.
template <class C, int I>
MethodDecl DeclareMethod() {
  using M = decltype(C::yx_method(DeclSlot<I>{}));
  if constexpr (!requires { M::template Of<C>(); }) {
    static_assert(kNever<M>, "YX_METHOD names one member function of the type: an overloaded member cannot be a method");
  } else if constexpr (!std::is_member_function_pointer_v<decltype(M::template Of<C>())>) {
    static_assert(kNever<M>, "YX_METHOD names a non-static member function");
  } else {
    return MemberMethod<C, M::template Of<C>()>::Declare(M::name);
  }
}

template <class C, int... I>
std::vector<MethodDecl> DeclareMethods(std::integer_sequence<int, I...>) {
  return {DeclareMethod<C, I>()...};
}

template <class C>
const std::vector<MethodDecl>& DeclaredMethods() {
  static const std::vector<MethodDecl>* const decls =  // lives as long as the descriptors
      new std::vector<MethodDecl>(DeclareMethods<C>(std::make_integer_sequence<int, kMethodCount<C>>{}));
  return *decls;
}

// Go's method set of type t (a record, a named type or a pointer to one),
// from the methods its types declare.
const std::vector<Method>* BuildMethodTable(const Type* t);

template <class T>
const std::vector<Method>& MethodTable() {
  static const std::vector<Method>* const table = BuildMethodTable(TypeOf<T>());
  return *table;
}

template <class T>
void FillMethodSet(Type& t) {
  if constexpr (!IsPtr<T>::value) {
    t.declared_methods = nullptr;
    if constexpr (kMethodCount<T> > 0) t.declared_methods = &DeclaredMethods<T>;
  }
  t.method_table = &MethodTable<T>;
}

}  // namespace detail

template <class Sig>
MethodFunc<Sig> FindMethod(const Type* t, std::string_view name) {
  const Method* m = t ? t->MethodByName(name) : nullptr;
  if (!m || m->type != TypeOf<Func<Sig>>()) return {};
  return MethodFunc<Sig>(m);
}

}  // namespace rt

#define YX_METHOD(Name)                                                                                         \
  YX_RT_COUNT_DECL(yx_method_count, ::rt::kMaxMethods, yx_method_index_##Name,                                  \
                   "a type has at most rt::kMaxMethods (256) methods");                                         \
  static_assert(#Name[0] >= 'A' && #Name[0] <= 'Z',                                                             \
                "YX_METHOD(" #Name "): only exported methods can be declared: Go's reflection sees no others"); \
  struct yx_method_##Name {                                                                                     \
    static constexpr std::string_view name = #Name;                                                             \
    template <class S>                                                                                          \
    static constexpr auto Of() -> decltype(&S::Name) {                                                          \
      return &S::Name;                                                                                          \
    }                                                                                                           \
  };                                                                                                            \
  static yx_method_##Name yx_method(::rt::DeclSlot<yx_method_index_##Name::value>)
