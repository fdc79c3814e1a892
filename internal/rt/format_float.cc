// Go's float text (strconv.FormatFloat) over the exact, correctly rounded
// digits that std::to_chars gives, or that an exact short decimal's bits
// give directly.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "internal/rt/format.h"
#include "internal/rt/format_internal.h"

namespace rt {

namespace detail {

namespace {

// A double has at most 767 significant decimal digits and 1074 digits after
// the point, so asking for more only adds zeros.
constexpr int kMaxSignificant = 800;
constexpr int kMaxFraction = 1100;

// The value as 0.d[0]d[1]...d[nd-1] x 10^dp, without leading or trailing
// zeros; zero has no digits.
struct Digits {
  char d[kMaxFraction + 400];
  int nd = 0;
  int dp = 0;
};

void TrimTrailingZeros(Digits& ds) {
  while (ds.nd > 0 && ds.d[ds.nd - 1] == '0') --ds.nd;
  if (ds.nd == 0) ds.dp = 0;
}

// Reads to_chars' scientific form "d.ddde+xx".
void ReadScientific(const char* first, const char* last, Digits& ds) {
  ds.nd = 0;
  const char* p = first;
  for (; p != last && *p != 'e'; ++p) {
    if (*p != '.') ds.d[ds.nd++] = *p;
  }
  int exp = 0;
  std::from_chars(p + 1 + (p[1] == '+'), last, exp);
  ds.dp = exp + 1;
  TrimTrailingZeros(ds);
}

// Reads to_chars' fixed form "ddd.ddd".
void ReadFixed(const char* first, const char* last, Digits& ds) {
  ds.nd = 0;
  ds.dp = 0;
  bool in_fraction = false;
  for (const char* p = first; p != last; ++p) {
    if (*p == '.') {
      in_fraction = true;
      continue;
    }
    if (ds.nd == 0 && *p == '0') {  // leading zero
      if (in_fraction) --ds.dp;
      continue;
    }
    ds.d[ds.nd++] = *p;
    if (!in_fraction) ++ds.dp;
  }
  TrimTrailingZeros(ds);
}

// Whether a (positive) is exactly m / 10^k for an integer m below 10^15
// (10^6 for float32), with ds then its digits. Every decimal of that many
// significant digits reads back as a float of its own, so no shorter one
// names a: m's digits are the shortest. Integers and binary fractions such
// as 0.5 or 3.25 are such values and need no general conversion.
bool ExactShortestDigits(double a, int bit_size, Digits& ds) {
  if (a == 0) {
    ds.nd = 0;
    ds.dp = 0;
    return true;
  }
  // 5^k for the k that can leave m below 10^15.
  static constexpr std::uint64_t kPow5[] = {
      1,                5,                25,               125,
      625,              3125,             15625,            78125,
      390625,           1953125,          9765625,          48828125,
      244140625,        1220703125,       6103515625,       30517578125,
      152587890625,     762939453125,     3814697265625,    19073486328125,
      95367431640625,   476837158203125};
  const std::uint64_t limit = bit_size == 32 ? 1000000 : 1000000000000000;
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof(bits));
  const int biased_exp = static_cast<int>(bits >> 52);
  if (biased_exp == 0) return false;  // subnormal
  // a = mant * 2^exp with mant odd.
  std::uint64_t mant = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  int exp = biased_exp - 1075;
  const int zeros = std::countr_zero(mant);
  mant >>= zeros;
  exp += zeros;
  std::uint64_t m;
  int k = 0;
  if (exp >= 0) {
    if (std::bit_width(mant) + exp > 50) return false;  // at least 2^50, above 10^15
    m = mant << exp;
  } else {
    k = -exp;  // a = mant * 5^k / 10^k
    if (k >= static_cast<int>(std::size(kPow5)) || __builtin_mul_overflow(mant, kPow5[k], &m)) return false;
  }
  if (m >= limit) return false;
  ds.nd = static_cast<int>(std::to_chars(ds.d, ds.d + sizeof(ds.d), m).ptr - ds.d);
  ds.dp = ds.nd - k;
  TrimTrailingZeros(ds);
  return true;
}

template <class F, class... Precision>
void ToChars(F v, std::chars_format how, Digits& ds, Precision... prec) {
  char text[sizeof(ds.d) + 16];
  const char* end = std::to_chars(text, text + sizeof(text), v, how, prec...).ptr;
  if (how == std::chars_format::fixed) {
    ReadFixed(text, end, ds);
  } else {
    ReadScientific(text, end, ds);
  }
}

void AppendE(FmtBuffer& dst, bool neg, const Digits& ds, int prec, char fmt) {
  if (neg) dst += '-';
  dst += ds.nd != 0 ? ds.d[0] : '0';
  if (prec > 0) {
    dst += '.';
    const int m = std::min(ds.nd, prec + 1);
    if (m > 1) dst.append(ds.d + 1, m - 1);
    dst.append(static_cast<std::size_t>(prec + 1 - std::max(m, 1)), '0');
  }
  dst += fmt;
  int exp = ds.nd == 0 ? 0 : ds.dp - 1;
  dst += exp < 0 ? '-' : '+';
  exp = std::abs(exp);
  if (exp >= 100) dst += static_cast<char>('0' + exp / 100);
  dst += static_cast<char>('0' + exp / 10 % 10);
  dst += static_cast<char>('0' + exp % 10);
}

void AppendF(FmtBuffer& dst, bool neg, const Digits& ds, int prec) {
  if (neg) dst += '-';
  if (ds.dp > 0) {
    const int m = std::min(ds.nd, ds.dp);
    dst.append(ds.d, m);
    dst.append(static_cast<std::size_t>(ds.dp - m), '0');
  } else {
    dst += '0';
  }
  if (prec > 0) {
    dst += '.';
    for (int i = 0; i < prec; ++i) {
      const int j = ds.dp + i;
      dst += (j >= 0 && j < ds.nd) ? ds.d[j] : '0';
    }
  }
}

// The bits of a float of bit_size bits: sign, mantissa with the implicit
// top bit and the binary exponent of the mantissa's lowest bit plus
// mant_bits, as Go's strconv reads them.
struct Bits {
  bool neg;
  std::uint64_t mant;
  int exp;
  int mant_bits;
};

Bits SplitBits(double f, int bit_size) {
  std::uint64_t bits;
  int exp_bits, mant_bits, bias;
  if (bit_size == 32) {
    const float g = static_cast<float>(f);
    std::uint32_t b32;
    std::memcpy(&b32, &g, sizeof(b32));
    bits = b32;
    exp_bits = 8;
    mant_bits = 23;
    bias = -127;
  } else {
    std::memcpy(&bits, &f, sizeof(bits));
    exp_bits = 11;
    mant_bits = 52;
    bias = -1023;
  }
  Bits b;
  b.neg = (bits >> (exp_bits + mant_bits)) != 0;
  b.exp = static_cast<int>(bits >> mant_bits) & ((1 << exp_bits) - 1);
  b.mant = bits & ((std::uint64_t{1} << mant_bits) - 1);
  b.mant_bits = mant_bits;
  if (b.exp == 0) {
    ++b.exp;  // subnormal
  } else {
    b.mant |= std::uint64_t{1} << mant_bits;
  }
  b.exp += bias;
  return b;
}

// 'b': -ddddp±ddd, the mantissa in decimal and a binary exponent.
void AppendB(FmtBuffer& dst, const Bits& b) {
  if (b.neg) dst += '-';
  dst += std::to_string(b.mant);
  dst += 'p';
  const int exp = b.exp - b.mant_bits;
  if (exp >= 0) dst += '+';
  dst += std::to_string(exp);
}

// 'x' and 'X': -0x1.hhhhp±dd, a hexadecimal fraction (prec digits, or the
// fewest that are exact with prec -1) and a binary exponent.
void AppendX(FmtBuffer& dst, Bits b, int prec, char fmt) {
  std::uint64_t mant = b.mant;
  int exp = mant == 0 ? 0 : b.exp;
  // The leading 1 (if any) moves to bit 60.
  mant <<= 60 - b.mant_bits;
  while (mant != 0 && (mant & (std::uint64_t{1} << 60)) == 0) {
    mant <<= 1;
    --exp;
  }
  if (prec >= 0 && prec < 15) {  // round half to even
    const unsigned shift = static_cast<unsigned>(prec * 4);
    const std::uint64_t extra = (mant << shift) & ((std::uint64_t{1} << 60) - 1);
    mant >>= 60 - shift;
    if ((extra | (mant & 1)) > (std::uint64_t{1} << 59)) ++mant;
    mant <<= 60 - shift;
    if (mant & (std::uint64_t{1} << 61)) {  // carried into a new top digit
      mant >>= 1;
      ++exp;
    }
  }
  const char* hex = fmt == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  if (b.neg) dst += '-';
  dst += '0';
  dst += fmt;
  dst += static_cast<char>('0' + ((mant >> 60) & 1));
  mant <<= 4;  // drops the leading digit
  if (prec < 0 && mant != 0) {
    dst += '.';
    for (; mant != 0; mant <<= 4) dst += hex[(mant >> 60) & 15];
  } else if (prec > 0) {
    dst += '.';
    for (int i = 0; i < prec; ++i, mant <<= 4) dst += hex[(mant >> 60) & 15];
  }
  dst += fmt == 'X' ? 'P' : 'p';
  dst += exp < 0 ? '-' : '+';
  exp = std::abs(exp);
  if (exp < 10) dst += '0';
  dst += std::to_string(exp);
}

}  // namespace

void AppendFloat(FmtBuffer& dst, double f, char fmt, int prec, int bit_size) {
  if (bit_size == 32) f = static_cast<float>(f);  // every form shows the float32 value
  if (std::isnan(f)) {
    dst += "NaN";
    return;
  }
  if (std::isinf(f)) {
    dst += f > 0 ? "+Inf" : "-Inf";
    return;
  }
  if (fmt == 'b') {
    AppendB(dst, SplitBits(f, bit_size));
    return;
  }
  if (fmt == 'x' || fmt == 'X') {
    AppendX(dst, SplitBits(f, bit_size), prec, fmt);
    return;
  }
  if (fmt != 'e' && fmt != 'E' && fmt != 'f' && fmt != 'g' && fmt != 'G') {
    dst += '%';
    dst += fmt;
    return;
  }
  const bool neg = std::signbit(f);
  const double a = std::fabs(f);
  const bool shortest = prec < 0;
  Digits ds;
  if (shortest) {
    if (!ExactShortestDigits(a, bit_size, ds)) {
      if (bit_size == 32) {
        ToChars(static_cast<float>(a), std::chars_format::scientific, ds);
      } else {
        ToChars(a, std::chars_format::scientific, ds);
      }
    }
    switch (fmt) {
      case 'e': case 'E': prec = std::max(ds.nd - 1, 0); break;
      case 'f': prec = std::max(ds.nd - ds.dp, 0); break;
      default: prec = ds.nd; break;
    }
  } else {
    switch (fmt) {
      case 'e': case 'E':
        ToChars(a, std::chars_format::scientific, ds, std::min(prec, kMaxSignificant));
        break;
      case 'f':
        ToChars(a, std::chars_format::fixed, ds, std::min(prec, kMaxFraction));
        break;
      default:
        if (prec == 0) prec = 1;
        ToChars(a, std::chars_format::scientific, ds, std::min(prec, kMaxSignificant) - 1);
        break;
    }
  }

  switch (fmt) {
    case 'e': case 'E': AppendE(dst, neg, ds, prec, fmt); return;
    case 'f': AppendF(dst, neg, ds, prec); return;
    default: break;
  }
  // 'g' and 'G': exponent form for exponents below -4 or from the precision
  // on (6 for the shortest form), else the plain form without trailing zeros.
  int eprec = prec;
  if (eprec > ds.nd && ds.nd >= ds.dp) eprec = ds.nd;
  if (shortest) eprec = 6;
  const int exp = ds.dp - 1;
  if (exp < -4 || exp >= eprec) {
    AppendE(dst, neg, ds, std::min(prec, ds.nd) - 1, static_cast<char>(fmt + 'e' - 'g'));
    return;
  }
  AppendF(dst, neg, ds, std::max((prec > ds.dp ? ds.nd : prec) - ds.dp, 0));
}

}  // namespace detail

std::string FormatFloat(double f, char fmt, int prec, int bit_size) {
  detail::FmtBuffer out;
  detail::AppendFloat(out, f, fmt, prec, bit_size);
  return out.str();
}

}  // namespace rt
