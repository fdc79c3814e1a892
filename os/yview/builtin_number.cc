// Arithmetic in 64-bit floating point, and date formatting.

#include "internal/rt/func.h"
#include "os/ytime/ytime.h"
#include "os/yview/builtin_families.h"
#include "util/yconv/yconv.h"

namespace yview::detail {
namespace {

using Any = rt::Any;
using Arithmetic = rt::Func<std::string(Any, rt::Variadic<Any>)>;

// Folds the operands into value with step, in order; the result as the
// shortest decimal text that reads back as the same number.
template <class Step>
std::string Fold(const Any& value, const rt::Variadic<Any>& operands, Step step) {
  double result = yconv::Float64(value);
  for (const Any& operand : operands) result = step(result, yconv::Float64(operand));
  return yconv::String(result);
}

std::string Divide(Any value, rt::Variadic<Any> divisors) {
  double result = yconv::Float64(value);
  for (const Any& divisor : divisors) {
    const double d = yconv::Float64(divisor);
    if (d == 0) return "0";
    result /= d;
  }
  return yconv::String(result);
}

// The timestamp (seconds, milliseconds, microseconds or nanoseconds, told
// apart by size) in the local zone, formatted with the date-format letters;
// none or 0 is the current time in whole seconds.
std::string Date(Any format, rt::Variadic<Any> timestamp) {
  std::int64_t stamp = timestamp.Empty() ? 0 : yconv::Int64(timestamp[0]);
  if (stamp == 0) stamp = ytime::Timestamp();
  return ytime::NewFromTimeStamp(stamp).Format(yconv::String(format));
}

}  // namespace

void AddNumberFuncs(tmpl::FuncMap& funcs) {
  funcs["plus"] = Arithmetic([](Any v, rt::Variadic<Any> d) { return Fold(v, d, [](double a, double b) { return a + b; }); });
  funcs["minus"] = Arithmetic([](Any v, rt::Variadic<Any> d) { return Fold(v, d, [](double a, double b) { return a - b; }); });
  funcs["times"] = Arithmetic([](Any v, rt::Variadic<Any> f) { return Fold(v, f, [](double a, double b) { return a * b; }); });
  funcs["divide"] = Arithmetic(Divide);
  funcs["date"] = rt::Func<std::string(Any, rt::Variadic<Any>)>(Date);
}

}  // namespace yview::detail
