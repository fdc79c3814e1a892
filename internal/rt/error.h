// Go's error interface: a nullable shared handle; null is "no error".
// Error kinds with more to say (a code, a cause, a stack) are further
// abstract classes that callers probe with dynamic_cast.
#pragma once

#include <memory>
#include <string>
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

using error = std::shared_ptr<ErrorBase>;

// Go's errors.New: a plain error of type *errors.errorString.
error NewError(std::string text);

// Go's (T, error): usable with structured bindings.
template <class T>
struct Result {
  T value{};
  error err;
};

}  // namespace rt
