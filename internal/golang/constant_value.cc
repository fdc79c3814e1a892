/*
 * Holds constant values exactly and converts them between integer, rational and complex form,
 * rounding to binary floats only on request. The factories set a kind and its own fields and leave
 * the rest at their defaults; the To functions convert only when no information is lost. Rounding
 * works entirely in GMP integers and rationals, so the host's floating-point rounding has no part
 * in it.
 */
#include "internal/golang/constant_value.h"

#include <array>
#include <cmath>
#include <utility>

#include "internal/rt/format.h"

namespace golang {

ConstValue ConstValue::Bool(bool b) {
  ConstValue v;
  v.kind = ConstKind::Bool;
  v.boolean = b;
  return v;
}

ConstValue ConstValue::String(std::string s) {
  ConstValue v;
  v.kind = ConstKind::String;
  v.text = std::move(s);
  return v;
}

ConstValue ConstValue::Int(mpz_class i) {
  ConstValue v;
  v.kind = ConstKind::Int;
  v.integer = std::move(i);
  return v;
}

// The rational must be in lowest terms, as GMP's arithmetic leaves it. ToInt recognises whole
// numbers by a denominator of 1 and would miss an unreduced 4/2.
ConstValue ConstValue::Float(mpq_class q) {
  ConstValue v;
  v.kind = ConstKind::Float;
  v.real = std::move(q);
  return v;
}

ConstValue ConstValue::Complex(mpq_class re, mpq_class im) {
  ConstValue v;
  v.kind = ConstKind::Complex;
  v.real = std::move(re);
  v.imag = std::move(im);
  return v;
}

std::string ConstValue::ExactString() const {
  switch (kind) {
    case ConstKind::Bool:
      return boolean ? "true" : "false";
    case ConstKind::String:
      return rt::Quote(text);
    case ConstKind::Int:
      return integer.get_str();
    case ConstKind::Float:
      return real.get_str();
    case ConstKind::Complex:
      // The plus sign is fixed, so a negative imaginary part prints as (1 + -2i).
      return "(" + real.get_str() + " + " + imag.get_str() + "i)";
    case ConstKind::Unknown:
      break;
  }
  return "unknown";
}

double ConstValue::Float64() const {
  mpq_class q = kind == ConstKind::Int ? mpq_class(integer) : real;
  // Rounding comes first because GMP's get_d truncates instead of taking the nearest value. Values
  // too large for a float64 become an infinity of the same sign.
  std::optional<mpq_class> r = RoundToFloat64(q);
  if (!r) return q < 0 ? -HUGE_VAL : HUGE_VAL;
  // The rounded value is a float64, so reading it back is exact.
  return r->get_d();
}

std::optional<ConstValue> ToInt(const ConstValue& v) {
  switch (v.kind) {
    case ConstKind::Int:
      return v;
    case ConstKind::Float:
      if (v.real.get_den() == 1) return ConstValue::Int(v.real.get_num());
      break;
    case ConstKind::Complex:
      // A complex value must pass both tests: 2+0i becomes 2, while 2+1i and 5/2+0i give nullopt.
      if (v.imag == 0 && v.real.get_den() == 1) return ConstValue::Int(v.real.get_num());
      break;
    default:
      break;
  }
  return std::nullopt;
}

std::optional<ConstValue> ToFloat(const ConstValue& v) {
  switch (v.kind) {
    case ConstKind::Int:
      return ConstValue::Float(mpq_class(v.integer));
    case ConstKind::Float:
      return v;
    case ConstKind::Complex:
      if (v.imag == 0) return ConstValue::Float(v.real);
      break;
    default:
      break;
  }
  return std::nullopt;
}

std::optional<ConstValue> ToComplex(const ConstValue& v) {
  switch (v.kind) {
    case ConstKind::Int:
      return ConstValue::Complex(mpq_class(v.integer), 0);
    case ConstKind::Float:
      return ConstValue::Complex(v.real, 0);
    case ConstKind::Complex:
      return v;
    default:
      break;
  }
  return std::nullopt;
}

namespace {

// floor(log2(q)) for q > 0.
long FloorLog2(const mpq_class& q) {
  const mpz_class& num = q.get_num();
  const mpz_class& den = q.get_den();
  // The difference in bit lengths is either the answer or one too high. For 5/7 both have 3 bits,
  // so e starts at 0, and 5 < 7 lowers it to -1.
  long e = static_cast<long>(mpz_sizeinbase(num.get_mpz_t(), 2)) - static_cast<long>(mpz_sizeinbase(den.get_mpz_t(), 2));
  // num / den >= 2^e unless it falls below, then it is in [2^(e-1), 2^e).
  mpz_class lhs = num;
  mpz_class rhs = den;
  // The power of two multiplies whichever side keeps the comparison in whole numbers.
  if (e >= 0)
    mpz_mul_2exp(rhs.get_mpz_t(), rhs.get_mpz_t(), static_cast<mp_bitcnt_t>(e));
  else
    mpz_mul_2exp(lhs.get_mpz_t(), lhs.get_mpz_t(), static_cast<mp_bitcnt_t>(-e));
  return lhs < rhs ? e - 1 : e;
}

// 2^e as a rational.
mpq_class PowerOfTwo(long e) {
  mpq_class r(1);
  if (e >= 0)
    mpq_mul_2exp(r.get_mpq_t(), r.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
  else
    mpq_div_2exp(r.get_mpq_t(), r.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
  return r;
}

}  // namespace

std::optional<mpq_class> RoundToBinaryFloat(const mpq_class& q, int mant_bits, int min_exp, int max_exp) {
  // Zero has no logarithm, so it must not reach FloorLog2.
  if (q == 0) return mpq_class(0);
  const bool negative = q < 0;
  mpq_class a = negative ? mpq_class(-q) : q;
  long e = FloorLog2(a);
  if (e < min_exp) e = min_exp;  // subnormal: the spacing of the smallest normals
  // Scaling moves the last significand bit to the units place. For float32 and 16777217, e is 24
  // and scale is -1, which gives 8388608.5.
  const long scale = mant_bits - 1 - e;
  mpq_class scaled = a * PowerOfTwo(scale);
  mpz_class m, rem;
  mpz_fdiv_qr(m.get_mpz_t(), rem.get_mpz_t(), scaled.get_num_mpz_t(), scaled.get_den_mpz_t());
  mpz_class twice = rem * 2;
  int c = cmp(twice, scaled.get_den());
  // Compares twice the remainder with the denominator to find the nearer side without fractions.
  // In the example it is a tie and 8388608 is even, so it stays and the result is 16777216.
  if (c > 0 || (c == 0 && mpz_odd_p(m.get_mpz_t()))) ++m;
  mpq_class r(m);
  r *= PowerOfTwo(-scale);
  // Tested after rounding, since rounding up can itself reach the next power of two: for float32,
  // a value halfway between the largest finite one and 2^128 is already too large.
  if (r >= PowerOfTwo(max_exp + 1)) return std::nullopt;
  return negative ? mpq_class(-r) : r;
}

// With these limits the smallest nonzero result is 2^-1074; for float32 it is 2^-149.
std::optional<mpq_class> RoundToFloat64(const mpq_class& q) { return RoundToBinaryFloat(q, 53, -1022, 1023); }

std::optional<mpq_class> RoundToFloat32(const mpq_class& q) { return RoundToBinaryFloat(q, 24, -126, 127); }

}  // namespace golang
