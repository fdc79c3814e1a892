// The Go-style formatter: Go's fmt verbs over Go values.
//
//   rt::Sprintf("%d %s %v", 1, "x", rt::AnyList{1, 2})  == "1 x [1 2]"
//
// Verbs: %v %+v %#v %T %% %t %d %b %o %O %x %X %c %q %U %e %E %f %F %g %G %s
// %p, with the flags "+-# 0", width and precision (also "*"), and operand
// indexes: "%[2]d %[1]d", "%[3]*.[2]*[1]f"; after an index the following
// verbs go on from it. Default forms follow Go: "[1 2]", "map[a:1]" (sorted
// keys), "{1 x}", "&{1 x}", "<nil>".
// Hooks honoured, in Go's order: Format, then GoString for %#v, then Error
// and String for the verbs v s q x X.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "internal/rt/typeof.h"

namespace rt {

// What a Format hook sees: the flags, width and precision of the verb, and
// the output to write to.
class FmtState {
 public:
  virtual ~FmtState() = default;
  virtual void Write(std::string_view s) = 0;
  // One of '-', '+', '#', ' ', '0'.
  virtual bool Flag(char c) const = 0;
  virtual std::optional<int> Width() const = 0;
  virtual std::optional<int> Precision() const = 0;
};

std::string SprintfList(std::string_view format, std::span<const Any> args);
std::string SprintList(std::span<const Any> args);
std::string SprintlnList(std::span<const Any> args);

namespace detail {

// An operand as the formatter reads it: its Go type and the address of the
// value, which stays where the caller has it (nothing is copied). A text is
// a std::string_view standing for a Go string. No type is nil.
class FmtArg {
 public:
  FmtArg(std::nullptr_t) {}
  FmtArg(const Any& a) : type_(a.type()), data_(a.data()) {}
  // The error object's own Go type, as an Any holding it has.
  FmtArg(const error& e) : type_(e ? e->GoType() : nullptr), data_(&e) {}
  FmtArg(const std::string_view& s) : type_(TypeOf<std::string>()), data_(&s), text_(true) {}
  template <class T>
    requires(!std::is_convertible_v<const T&, error> && !std::is_same_v<T, Any> && !std::is_same_v<T, std::string_view>)
  FmtArg(const T& v) : type_(TypeOf<T>()), data_(&v) {
    static_assert(HasGoType<T>, "this C++ type has no Go type descriptor");
  }

  const Type* type() const { return type_; }
  const void* data() const { return data_; }
  bool IsNil() const { return type_ == nullptr; }
  Kind kind() const { return type_ ? type_->kind : Kind::Invalid; }
  // The text of an operand given as a view, else null.
  const std::string_view* text() const { return text_ ? static_cast<const std::string_view*>(data_) : nullptr; }

 private:
  const Type* type_ = nullptr;
  const void* data_ = nullptr;
  bool text_ = false;
};

// The Go value a C++ argument stands for, as Any would hold it: the argument
// itself, or a converted temporary that lives until the end of the caller's
// full expression (C++ int and unsigned as Go's int and uint, C strings as
// views, error classes as the error handle).
template <class T>
const T& Operand(const T& v) {
  return v;
}
inline Int Operand(int v) { return v; }
inline Uint Operand(unsigned v) { return v; }
inline std::string_view Operand(const char* s) { return s; }
inline std::string_view Operand(char* s) { return s; }
template <class T>
  requires(std::is_convertible_v<const T&, error> && !std::is_same_v<T, error> && !std::is_same_v<T, std::nullptr_t>)
error Operand(const T& e) {
  return e;
}

std::string SprintfArgs(std::string_view format, std::initializer_list<FmtArg> args);
std::string SprintArgs(std::initializer_list<FmtArg> args);
std::string SprintlnArgs(std::initializer_list<FmtArg> args);

}  // namespace detail

template <class... A>
std::string Sprintf(std::string_view format, const A&... args) {
  return detail::SprintfArgs(format, {detail::FmtArg(detail::Operand(args))...});
}
// Go's Sprint: operands in their default form, a blank between two
// neighbours of which neither is a text.
template <class... A>
std::string Sprint(const A&... args) {
  return detail::SprintArgs({detail::FmtArg(detail::Operand(args))...});
}
// Go's Sprintln: blanks between all operands and a line break at the end.
template <class... A>
std::string Sprintln(const A&... args) {
  return detail::SprintlnArgs({detail::FmtArg(detail::Operand(args))...});
}

// Go's strconv.FormatFloat for fmt 'e', 'E', 'f', 'g' and 'G': prec digits
// (after the point for 'e' and 'f', significant for 'g'), or with prec -1
// the fewest digits that read back exactly as a float of bit_size (32 or
// 64) bits; 'b' is the mantissa and binary exponent ("6755399441055744p-52"),
// 'x' and 'X' a hexadecimal fraction with prec digits (or the fewest exact
// ones) and a binary exponent ("0x1.8p+00"). NaN is "NaN", the infinities
// "+Inf" and "-Inf". Another fmt gives "%" and the letter.
std::string FormatFloat(double f, char fmt, int prec, int bit_size);

// Go's strconv.Quote: s in double quotes, with \a \b \f \n \r \t \v, \" and
// \\ escaped, undecodable bytes as \x.., other unprintable characters as
// \u.... or \U........; printable characters stay as they are.
std::string Quote(std::string_view s);

// Whether r prints as itself when quoted: letters, marks, numbers,
// punctuation, symbols and the ASCII space.
bool IsPrint(char32_t r);

}  // namespace rt
