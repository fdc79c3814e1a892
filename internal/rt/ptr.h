// Go's pointer: a shared handle; a default-made Ptr is a typed nil.
// Dereferencing a nil Ptr (*, ->) panics, as in Go; get() gives null.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "internal/rt/runtime_error.h"

namespace rt {

template <class T>
class Ptr {
 public:
  using element_type = T;

  Ptr() = default;
  Ptr(std::nullptr_t) {}
  explicit Ptr(std::shared_ptr<T> p) : p_(std::move(p)) {}

  bool IsNil() const { return !p_; }
  T& operator*() const { return *operator->(); }
  T* operator->() const {
    if (!p_) [[unlikely]] PanicNilDereference();
    return p_.get();
  }
  T* get() const { return p_.get(); }
  const std::shared_ptr<T>& shared() const { return p_; }
  explicit operator bool() const { return static_cast<bool>(p_); }

  // Pointer to a part of the pointee (Go's &p.Field), sharing its lifetime.
  template <class U>
  Ptr<U> Alias(U* part) const {
    return Ptr<U>(std::shared_ptr<U>(p_, part));
  }

  friend bool operator==(const Ptr& a, const Ptr& b) { return a.p_.get() == b.p_.get(); }

 private:
  std::shared_ptr<T> p_;
};

// new(T) with a zero value, or a pointer to a copy of the given value.
template <class T, class... Args>
Ptr<T> New(Args&&... args) {
  return Ptr<T>(std::make_shared<T>(std::forward<Args>(args)...));
}

}  // namespace rt
