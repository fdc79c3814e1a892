// Go's duration syntax and text form.
#include <cstdint>
#include <limits>

#include "os/ytime/std_time.h"
#include "os/ytime/text_parts.h"

namespace ytime {

namespace {

// 2^63, the magnitude of the smallest int64 and one more than the largest. Parsing works on
// unsigned magnitudes up to this value, so that the smallest Duration can be read too.
constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;

struct Unit {
  std::string_view name;
  std::uint64_t nanos;
};
// The micro sign (U+00B5) and the Greek mu (U+03BC) look alike, so both are accepted; String
// prints the first.
constexpr Unit kUnits[] = {
    {"ns", 1}, {"us", 1000}, {"\u00b5s", 1000}, {"\u03bcs", 1000}, {"ms", 1000000},
    {"s", 1000000000}, {"m", 60000000000}, {"h", 3600000000000},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Leading digits as an integer; false on overflow.
bool LeadingInt(std::string_view& s, std::uint64_t* out) {
  std::uint64_t x = 0;
  std::size_t i = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    // Tested before the multiplication, so x * 10 + 9 stays far below 2^64 and the check after it
    // sees a true value. On failure s and *out are left as they were.
    if (x > (kLimit - 1) / 10) return false;
    x = x * 10 + static_cast<std::uint64_t>(s[i] - '0');
    if (x > kLimit) return false;
  }
  s.remove_prefix(i);
  *out = x;
  return true;
}

// Leading digits of a fraction as x / scale; digits past the precision are
// dropped.
void LeadingFraction(std::string_view& s, std::uint64_t* x, double* scale) {
  std::size_t i = 0;
  bool overflow = false;
  *x = 0;
  *scale = 1;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    // Digits keep being consumed after the precision runs out; otherwise the rest of them would be
    // taken for the start of the next number. x and scale stop growing together, so x / scale
    // stays right.
    if (overflow) continue;
    if (*x > (kLimit - 1) / 10) {
      overflow = true;
      continue;
    }
    const std::uint64_t y = *x * 10 + static_cast<std::uint64_t>(s[i] - '0');
    if (y > kLimit) {
      overflow = true;
      continue;
    }
    *x = y;
    *scale *= 10;
  }
  s.remove_prefix(i);
}

rt::error Invalid(std::string_view orig) { return rt::NewError("time: invalid duration " + detail::QuoteValue(orig)); }

// The digits of v / 10^prec after the point, without trailing zeros; v
// becomes the integer part.
std::string Fraction(std::uint64_t& v, int prec) {
  // With v = 1500000000 and prec 9 the digits are "500000000", v becomes 1 and the result is ".5".
  // A fraction of zeros, or prec 0, gives an empty string without the point.
  std::string digits(prec, '0');
  for (int i = prec - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  const std::size_t n = digits.find_last_not_of('0');
  return n == std::string::npos ? std::string() : "." + digits.substr(0, n + 1);
}

}  // namespace

// Reads an optional sign, then number and unit pairs until the text ends, adding up their
// nanoseconds; the sign is applied last. "1h30m" adds 3600000000000 and 1800000000000. Every error
// returns a zero Duration and quotes the whole original text.
rt::Result<Duration> ParseStdDuration(std::string_view text) {
  const std::string_view orig = text;
  std::string_view s = text;
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  // Zero may stand without a unit, with or without a sign; "00" may not and fails below for want
  // of one.
  if (s == "0") return {Duration(0), nullptr};
  if (s.empty()) return {Duration(0), Invalid(orig)};
  std::uint64_t d = 0;
  while (!s.empty()) {
    if (!(s[0] == '.' || IsDigit(s[0]))) return {Duration(0), Invalid(orig)};
    std::uint64_t v = 0, f = 0;
    double scale = 1;
    const std::size_t before = s.size();
    if (!LeadingInt(s, &v)) return {Duration(0), Invalid(orig)};
    const bool pre = before != s.size();
    bool post = false;
    if (!s.empty() && s[0] == '.') {
      s.remove_prefix(1);
      const std::size_t at = s.size();
      LeadingFraction(s, &f, &scale);
      post = at != s.size();
    }
    // A digit is needed on at least one side of the point: "1.s" and ".5s" pass, ".s" fails.
    if (!pre && !post) return {Duration(0), Invalid(orig)};
    // The unit runs up to the next digit or point, so a blank becomes part of its name and "1 h"
    // is an unknown unit.
    std::size_t i = 0;
    while (i < s.size() && s[i] != '.' && !IsDigit(s[i])) ++i;
    if (i == 0) return {Duration(0), rt::NewError("time: missing unit in duration " + detail::QuoteValue(orig))};
    const std::string_view name = s.substr(0, i);
    s.remove_prefix(i);
    const Unit* unit = nullptr;
    for (const Unit& u : kUnits) {
      if (u.name == name) unit = &u;
    }
    if (!unit) {
      return {Duration(0),
              rt::NewError("time: unknown unit " + detail::QuoteValue(name) + " in duration " + detail::QuoteValue(orig))};
    }
    // Dividing the limit avoids an overflow in the product: for "h" the largest v that passes is
    // 2562047.
    if (v > kLimit / unit->nanos) return {Duration(0), Invalid(orig)};
    v *= unit->nanos;
    if (f > 0) {
      // For "1.5s", f is 5 and scale 10, which adds 5 * (1000000000 / 10) = 500000000 to v.
      v += static_cast<std::uint64_t>(static_cast<double>(f) * (static_cast<double>(unit->nanos) / scale));
      if (v > kLimit) return {Duration(0), Invalid(orig)};
    }
    d += v;
    if (d > kLimit) return {Duration(0), Invalid(orig)};
  }
  // Negating the unsigned d keeps 2^63 as it is, and the cast makes it the smallest int64. Without
  // a minus sign that magnitude does not fit and is refused below.
  if (neg) return {Duration(static_cast<std::int64_t>(-d)), nullptr};
  if (d > kLimit - 1) return {Duration(0), Invalid(orig)};
  return {Duration(static_cast<std::int64_t>(d)), nullptr};
}

double Duration::Seconds() const {
  // Whole seconds and the remainder are converted apart, since a large nanosecond count has more
  // digits than a double holds. Both carry the sign of v: -1.5s is -1 plus -0.5.
  return static_cast<double>(v / ytime::Second) + static_cast<double>(v % ytime::Second) / 1e9;
}

double Duration::Minutes() const {
  return static_cast<double>(v / ytime::Minute) + static_cast<double>(v % ytime::Minute) / (60 * 1e9);
}

double Duration::Hours() const {
  return static_cast<double>(v / ytime::Hour) + static_cast<double>(v % ytime::Hour) / (60 * 60 * 1e9);
}

// Rounds toward zero, because the remainder has the sign of v: -7 to a multiple of 5 gives -5. A
// step of zero or less changes nothing.
Duration Duration::Truncate(Duration m) const {
  if (m.v <= 0) return *this;
  return Duration(v - v % m.v);
}

// Rounds to the nearest multiple of m, with halves going away from zero. For m = 10, 14 gives 10,
// 15 gives 20 and -15 gives -20.
Duration Duration::Round(Duration m) const {
  if (m.v <= 0) return *this;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Both arguments are non-negative here, so the doubled value fits in 64 unsigned bits where a
  // signed sum could overflow.
  const auto less_than_half = [](std::int64_t x, std::int64_t y) {
    return static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(x) < static_cast<std::uint64_t>(y);
  };
  std::int64_t r = v % m.v;
  if (v < 0) {
    r = -r;
    if (less_than_half(r, m.v)) return Duration(v + r);
    // Compares the room left above kMin with the step to be taken, as computing v - m.v + r first
    // could overflow.
    if (v - kMin < m.v - r) return Duration(kMin);  // past the smallest span
    return Duration(v - m.v + r);
  }
  if (less_than_half(r, m.v)) return Duration(v - r);
  if (kMax - v < m.v - r) return Duration(kMax);  // past the largest span
  return Duration(v + m.v - r);
}

Duration Duration::Abs() const {
  if (v >= 0) return *this;
  // The smallest value has no positive counterpart in 64 bits, so it becomes the largest one.
  if (v == std::numeric_limits<std::int64_t>::min()) return Duration(std::numeric_limits<std::int64_t>::max());
  return Duration(-v);
}

std::string Duration::String() const {
  const std::int64_t d = v;
  if (d == 0) return "0s";
  // The cast comes before the negation, so the smallest int64 gives 2^63 without signed overflow.
  std::uint64_t u = d < 0 ? -static_cast<std::uint64_t>(d) : static_cast<std::uint64_t>(d);
  std::string out = d < 0 ? "-" : "";
  if (u < 1000000000) {
    const char* unit = u < 1000 ? "ns" : u < 1000000 ? "\u00b5s" : "ms";
    const int prec = u < 1000 ? 0 : u < 1000000 ? 3 : 6;
    // Must run before u is printed: Fraction leaves only the integer part in u. 1500 becomes u = 1
    // and ".5", printed as "1.5µs".
    const std::string frac = Fraction(u, prec);
    return out + std::to_string(u) + frac + unit;
  }
  const std::string frac = Fraction(u, 9);
  const std::uint64_t seconds = u % 60, minutes = u / 60 % 60, hours = u / 3600;
  if (hours > 0) out += std::to_string(hours) + "h";
  // Tests the total and not the minutes, so that an exact hour keeps its zero minutes: "1h0m0s".
  if (u >= 60) out += std::to_string(minutes) + "m";
  return out + std::to_string(seconds) + frac + "s";
}

}  // namespace ytime
