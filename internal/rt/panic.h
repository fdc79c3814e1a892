// Go's panic: one exception type carrying a value (usually an error).
// It is caught only where a recovery is wanted; everything else lets it pass.
#pragma once

#include <exception>
#include <string>

#include "internal/rt/typeof.h"

namespace rt {

class Panic : public std::exception {
 public:
  explicit Panic(Any value);
  const Any& value() const { return value_; }
  // The value in its default text form ("%v").
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  Any value_;
  std::string text_;
};

[[noreturn]] void Throw(Any value);

}  // namespace rt
