// Any: Go's interface{}: a dynamic type plus a value; no type is nil.
// Small values live in place, larger ones in a shared immutable block.
// Every runtime handle (text, slice, map, pointer, error) and every scalar
// is small: five words in all, of which four hold the value.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "internal/rt/error.h"
#include "internal/rt/map.h"
#include "internal/rt/runtime_error.h"
#include "internal/rt/type.h"

namespace rt {

template <class T>
const Type* TypeOf();

class Any;
template <class T>
concept NotAny = !std::is_same_v<std::remove_cvref_t<T>, Any>;

class Any {
 public:
  static constexpr std::size_t kInlineSize = 32;
  static constexpr std::size_t kInlineAlign = alignof(void*);

  Any() noexcept = default;
  Any(std::nullptr_t) noexcept {}
  Any(const char* s) : Any(std::string(s)) {}
  Any(std::string_view s) : Any(std::string(s)) {}
  Any(const error& e);
  Any(error& e) : Any(static_cast<const error&>(e)) {}
  Any(error&& e) : Any(static_cast<const error&>(e)) {}
  // Any value of a type that has a descriptor (see typeof.h).
  template <NotAny T>
    requires(!std::is_convertible_v<T, error> && !std::is_same_v<std::decay_t<T>, const char*> &&
             !std::is_same_v<std::decay_t<T>, char*>)
  Any(T&& v);

  Any(const Any& o) { CopyFrom(o); }
  Any(Any&& o) noexcept { MoveFrom(o); }
  Any& operator=(const Any& o) {
    if (this != &o) {
      Reset();
      CopyFrom(o);
    }
    return *this;
  }
  Any& operator=(Any&& o) noexcept {
    if (this != &o) {
      Reset();
      MoveFrom(o);
    }
    return *this;
  }
  ~Any() { Reset(); }

  // A copy of the value of type t found at data.
  static Any FromData(const Type* t, const void* data);

  const Type* type() const { return t_; }
  bool IsNil() const { return t_ == nullptr; }
  explicit operator bool() const { return t_ != nullptr; }
  Kind kind() const;
  const void* data() const {
    if (!t_) return nullptr;
    return t_->inline_storage ? static_cast<const void*>(buf_) : heap().get();
  }

  // The value when the dynamic type is exactly T, else null. It points into
  // this Any, so a temporary Any has no As: hold the value first.
  template <class T>
  const T* As() const&;
  template <class T>
  const T* As() const&& = delete;
  template <class T>
  bool Is() const {
    return As<T>() != nullptr;
  }
  // The value when the dynamic type is exactly T; else panics as Go's
  // x.(T) does ("interface conversion: interface {} is string, not int").
  // It refers into this Any; a temporary Any gives the value itself, moved
  // out of its storage when no other Any shares it (Go's x.(T) is a copy),
  // so m.Get(k).Get<rt::AnyMap>() works.
  template <class T>
  const T& Get() const&;
  template <class T>
  T Get() &&;
  template <class T>
  T Get() const&& {
    return Get<T>();
  }
  // The held error when the value is an error object.
  error AsError() const;

  // Replaces the value with a T made in place from args, which must not
  // refer to the value being replaced, and returns the new value: until the
  // Any is copied it is the only holder, so it may still be filled in.
  template <class T, class... Args>
  T& Emplace(Args&&... args);

  // Go's == on interface values; comparing values of an uncomparable type
  // throws, as Go panics.
  friend bool operator==(const Any& a, const Any& b);
  std::size_t Hash() const;

 private:
  using Heap = std::shared_ptr<const void>;
  const Heap& heap() const { return *std::launder(reinterpret_cast<const Heap*>(buf_)); }
  // Values copied or moved by their bytes take the inline paths; the
  // others go through their descriptors' operations.
  void Reset() noexcept {
    if (t_ && !(t_->inline_storage && t_->trivial)) Destroy();
    t_ = nullptr;
  }
  void CopyFrom(const Any& o) {
    if (!o.t_) return;
    if (!(o.t_->inline_storage && o.t_->trivial)) return CopyThrough(o);
    std::memcpy(buf_, o.buf_, kInlineSize);
    t_ = o.t_;
  }
  void MoveFrom(Any& o) noexcept {
    if (!o.t_) return;
    if (o.t_->inline_storage && !o.t_->relocatable) return MoveThrough(o);
    std::memcpy(buf_, o.buf_, kInlineSize);  // a shared block's handle moves so too
    t_ = o.t_;
    o.t_ = nullptr;
  }
  void Destroy() noexcept;
  void CopyThrough(const Any& o);
  void MoveThrough(Any& o) noexcept;

  const Type* t_ = nullptr;
  alignas(kInlineAlign) unsigned char buf_[kInlineSize];
};

template <class T>
const T& Any::Get() const& {
  static_assert(!std::is_same_v<T, Any> && !std::is_same_v<T, error>, "Get takes a concrete type; AsError reads errors");
  const Type* want = TypeOf<T>();
  if (t_ != want) [[unlikely]] PanicTypeAssertion(TypeOf<Any>(), t_, want);
  return *static_cast<const T*>(data());
}

template <class T>
T Any::Get() && {
  const T& held = Get<T>();
  if constexpr (std::is_nothrow_move_constructible_v<T>) {
    // A value in place is this Any's own; a shared block may have other holders.
    if (t_->inline_storage) return std::move(const_cast<T&>(held));
  }
  return held;
}

template <>
struct KeyHash<Any> {
  std::size_t operator()(const Any& a) const { return a.Hash(); }
};

// Go's map[string]interface{} and []interface{}.
using AnyMap = Map<std::string, Any>;
using AnyList = Slice<Any>;

}  // namespace rt

// Any's constructor templates need the descriptors; every user of any.h gets
// them, whichever of the two headers comes first.
#include "internal/rt/typeof.h"
