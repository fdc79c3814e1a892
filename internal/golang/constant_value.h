// Exact Go constant values as go/constant keeps them: booleans, strings,
// arbitrary-precision integers, rationals (the float kind) and complex
// numbers as pairs of rationals. Used by the constant evaluator alone.
#pragma once

#include <gmpxx.h>

#include <optional>
#include <string>
#include <string_view>

#include "internal/golang/constant.h"

namespace golang {

// One constant value. The float kind is always an exact rational (an
// integral one prints as an integer, as go/constant's rational does).
struct ConstValue {
  ConstKind kind = ConstKind::Unknown;
  bool boolean = false;
  std::string text;  // the string kind's bytes
  mpz_class integer;  // the int kind
  mpq_class real;    // the float kind; the real part of the complex kind
  mpq_class imag;    // the imaginary part of the complex kind

  static ConstValue Bool(bool b);
  static ConstValue String(std::string s);
  static ConstValue Int(mpz_class i);
  static ConstValue Float(mpq_class q);
  static ConstValue Complex(mpq_class re, mpq_class im);

  // go/constant's ExactString: decimal integers, "num/den" rationals,
  // integral rationals as integers, "(re + imi)", strings quoted.
  std::string ExactString() const;
  // The float64 nearest to a numeric value (the real part of a complex one).
  double Float64() const;
};

// The value as go/constant's ToInt, ToFloat and ToComplex give it: the same
// value in the wider kind, or the narrower kind when it is exact (an
// integral rational as an integer); nullopt when it cannot be.
std::optional<ConstValue> ToInt(const ConstValue& v);
std::optional<ConstValue> ToFloat(const ConstValue& v);
std::optional<ConstValue> ToComplex(const ConstValue& v);

// The rational nearest to q that a binary float holds, rounding halves to
// even as float32 and float64 conversions do: mant_bits significand bits,
// normal numbers 1.f times 2 to the power min_exp .. max_exp, subnormals
// below; nullopt when q rounds beyond the largest finite value.
std::optional<mpq_class> RoundToBinaryFloat(const mpq_class& q, int mant_bits, int min_exp, int max_exp);
std::optional<mpq_class> RoundToFloat64(const mpq_class& q);
std::optional<mpq_class> RoundToFloat32(const mpq_class& q);

}  // namespace golang
