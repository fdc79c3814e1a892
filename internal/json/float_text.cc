#include "internal/json/float_text.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>

#include "internal/json/errors.h"

namespace json::detail {

namespace {

// The shortest digits of f and the power of ten of the first one.
struct Shortest {
  std::string digits;
  int exp10 = 0;
};

Shortest ShortestDigits(double magnitude, int bits) {
  char buf[64];
  const auto r = bits == 32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(magnitude),
                                            std::chars_format::scientific)
                            : std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t e = s.find('e');
  Shortest out;
  for (char c : s.substr(0, e)) {
    if (c != '.') out.digits += c;
  }
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), out.exp10);
  return out;
}

void AppendFixed(std::string& out, const Shortest& d) {
  const int n = static_cast<int>(d.digits.size());
  if (d.exp10 < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.exp10 - 1), '0');
    out += d.digits;
    return;
  }
  const int int_len = d.exp10 + 1;
  if (n <= int_len) {
    out += d.digits;
    out.append(static_cast<std::size_t>(int_len - n), '0');
    return;
  }
  out.append(d.digits, 0, static_cast<std::size_t>(int_len));
  out += '.';
  out.append(d.digits, static_cast<std::size_t>(int_len));
}

void AppendExponent(std::string& out, const Shortest& d) {
  out += d.digits[0];
  if (d.digits.size() > 1) {
    out += '.';
    out.append(d.digits, 1);
  }
  out += 'e';
  out += d.exp10 < 0 ? '-' : '+';
  const int e = std::abs(d.exp10);
  // Two digits at least for a positive exponent, as Go writes it.
  if (e < 10 && d.exp10 >= 0) out += '0';
  out += std::to_string(e);
}

}  // namespace

rt::error AppendFloat(std::string& out, double f, int bits) {
  if (std::isnan(f)) return std::make_shared<UnsupportedValueError>("NaN");
  if (std::isinf(f)) return std::make_shared<UnsupportedValueError>(f > 0 ? "+Inf" : "-Inf");
  if (std::signbit(f)) out += '-';
  const double magnitude = std::fabs(f);
  if (magnitude == 0) {
    out += '0';
    return nullptr;
  }
  const bool exponent_form = bits == 32 ? (static_cast<float>(magnitude) < 1e-6f || static_cast<float>(magnitude) >= 1e21f)
                                        : (magnitude < 1e-6 || magnitude >= 1e21);
  const Shortest d = ShortestDigits(magnitude, bits);
  if (exponent_form) {
    AppendExponent(out, d);
  } else {
    AppendFixed(out, d);
  }
  return nullptr;
}

}  // namespace json::detail
