/*
 * Converts the kept text on request and returns the parser's value beside any error, so a range
 * failure still carries an infinity or the nearest limit.
 */
#include "internal/json/number.h"

#include "internal/json/parse.h"

namespace json {

rt::Result<double> Number::Float64() const {
  double f = 0;
  const detail::ParseStatus st = detail::ParseFloat(v, 64, &f);
  // After a syntax error f is still 0.
  if (st != detail::ParseStatus::kOk) return {f, detail::NumError("ParseFloat", v, st)};
  return {f, nullptr};
}

rt::Result<std::int64_t> Number::Int64() const {
  std::int64_t n = 0;
  const detail::ParseStatus st = detail::ParseInt64(v, &n);
  if (st != detail::ParseStatus::kOk) return {n, detail::NumError("ParseInt", v, st)};
  return {n, nullptr};
}

}  // namespace json
