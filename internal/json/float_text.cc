#include "internal/json/float_text.h"

#include <cmath>
#include <memory>

#include "internal/json/errors.h"
#include "internal/rt/format.h"

namespace json::detail {

rt::error AppendFloat(std::string& out, double f, int bits) {
  if (std::isnan(f)) return std::make_shared<UnsupportedValueError>("NaN");
  if (std::isinf(f)) return std::make_shared<UnsupportedValueError>(f > 0 ? "+Inf" : "-Inf");
  const double abs = std::fabs(f);
  bool exponent_form = false;
  if (abs != 0) {
    exponent_form = bits == 32 ? (static_cast<float>(abs) < 1e-6f || static_cast<float>(abs) >= 1e21f)
                               : (abs < 1e-6 || abs >= 1e21);
  }
  std::string text = rt::FormatFloat(f, exponent_form ? 'e' : 'f', -1, bits);
  // "e-07" is written "e-7".
  const std::size_t n = text.size();
  if (exponent_form && n >= 4 && text[n - 4] == 'e' && text[n - 3] == '-' && text[n - 2] == '0') {
    text.erase(n - 2, 1);
  }
  out += text;
  return nullptr;
}

}  // namespace json::detail
