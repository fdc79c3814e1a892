// Go's predefined template functions, and the tests on values that
// execution shares with them.
#pragma once

#include <span>
#include <string_view>
#include <utility>

#include "internal/rt/error.h"
#include "internal/rt/value.h"

namespace tmpl::detail {

// How a parameter of a predefined function takes its argument: as the
// value itself (invalid when there is none), as an interface {} (nil
// when there is none), or as a text.
enum class Param : unsigned char { Value, Any, String };

struct Builtin {
  std::string_view name;
  Param fixed[2];
  int num_fixed;
  bool variadic;
  Param rest;  // the variadic parameter
  rt::Result<rt::Value> (*fn)(std::span<const rt::Value> args);
};

// The predefined function of that name, or null. "and" and "or" are found
// here but evaluated by execution, which stops at the deciding argument.
const Builtin* FindBuiltin(std::string_view name);
inline bool IsBuiltin(std::string_view name) { return FindBuiltin(name) != nullptr; }

// Whether a func type can be called from a template: one result, or a
// result and an error.
bool GoodFunc(const rt::Type* func);

// Whether a value of type t can be nil (chan, func, interface, map,
// pointer, slice).
bool CanBeNil(const rt::Type* t);
// Go's assignability as templates meet it: the same type, any type to
// interface {}, an error to error.
bool AssignableTo(const rt::Type* from, const rt::Type* to);

// Go's truth of a value for if, with, and, or, not; second is false for a
// value that has no truth.
std::pair<bool, bool> IsTrue(const rt::Value& v);
// Through interfaces to what they hold (invalid for a nil one).
rt::Value IndirectInterface(const rt::Value& v);
// Through pointers and interfaces; second is true when a nil one stops it.
std::pair<rt::Value, bool> Indirect(const rt::Value& v);

}  // namespace tmpl::detail

namespace tmpl::detail {

// Calls fn with args: its value, or its error (a panic in it is one too).
rt::Result<rt::Value> SafeCall(const rt::Value& fn, std::span<const rt::Value> args);

}  // namespace tmpl::detail
