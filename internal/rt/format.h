// The Go-style formatter: Go's fmt verbs over Any values.
//
//   rt::Sprintf("%d %s %v", 1, "x", rt::AnyList{1, 2})  == "1 x [1 2]"
//
// Verbs: %v %+v %#v %T %% %t %d %b %o %O %x %X %c %q %U %e %E %f %F %g %G %s
// %p, with the flags "+-# 0", width and precision (also "*"). Default forms
// follow Go: "[1 2]", "map[a:1]" (sorted keys), "{1 x}", "&{1 x}", "<nil>".
// Hooks honoured, in Go's order: Format, then GoString for %#v, then Error
// and String for the verbs v s q x X.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

template <class... A>
std::string Sprintf(std::string_view format, const A&... args) {
  const std::array<Any, sizeof...(A)> list{Any(args)...};
  return SprintfList(format, list);
}
// Go's Sprint: operands in their default form, a blank between two
// neighbours of which neither is a text.
template <class... A>
std::string Sprint(const A&... args) {
  const std::array<Any, sizeof...(A)> list{Any(args)...};
  return SprintList(list);
}
// Go's Sprintln: blanks between all operands and a line break at the end.
template <class... A>
std::string Sprintln(const A&... args) {
  const std::array<Any, sizeof...(A)> list{Any(args)...};
  return SprintlnList(list);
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
