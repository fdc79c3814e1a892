// Go's error interface: a nullable shared handle; null is "no error".
// Error kinds with more to say (a code, a cause, a stack) are further
// abstract classes; error::As<Kind>() finds one on the held error.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace rt {

struct Type;

class ErrorBase {
 public:
  virtual ~ErrorBase() = default;
  virtual std::string Error() const = 0;
  // The dynamic type that %T prints and that an Any holding this error has.
  virtual const Type* GoType() const;
};

// The error handle. It is [[nodiscard]], as is Result: a returned error is
// looked at or passed on, never dropped by accident.
class [[nodiscard]] error {
 public:
  error() noexcept = default;
  error(std::nullptr_t) noexcept {}
  template <class E>
    requires std::is_convertible_v<E*, ErrorBase*>
  error(std::shared_ptr<E> p) noexcept : p_(std::move(p)) {}

  explicit operator bool() const noexcept { return static_cast<bool>(p_); }
  ErrorBase* get() const noexcept { return p_.get(); }
  ErrorBase* operator->() const noexcept { return p_.get(); }
  ErrorBase& operator*() const noexcept { return *p_; }
  const std::shared_ptr<ErrorBase>& shared() const noexcept { return p_; }

  // The held error as the error kind K (an abstract class such as a
  // code-carrying error, or a concrete error class), or null.
  template <class K>
  K* As() const noexcept {
    return dynamic_cast<K*>(p_.get());
  }

  // Identity, as Go compares two error values holding pointers.
  friend bool operator==(const error& a, const error& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const error& a, std::nullptr_t) noexcept { return !a.p_; }

 private:
  std::shared_ptr<ErrorBase> p_;
};

// Go's errors.New: a plain error of type *errors.errorString.
error NewError(std::string text);

// Go's (T, error): usable with structured bindings.
template <class T>
struct [[nodiscard]] Result {
  T value{};
  error err;
};

}  // namespace rt
