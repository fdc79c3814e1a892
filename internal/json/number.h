// json.Number: a JSON number kept as its literal text.
#pragma once

#include <cstdint>
#include <string>

#include "internal/rt/typeof.h"

namespace json {

struct Number : rt::Named<std::string> {
  YX_NAMED_TYPE("Number", "encoding/json");

  std::string String() const { return v; }
  // The number as a float64, as strconv.ParseFloat reads it; beyond the
  // float64 range, an infinity and a range error.
  rt::Result<double> Float64() const;
  // The number as an int64, as strconv.ParseInt reads it; a fraction or
  // an exponent is a syntax error.
  rt::Result<std::int64_t> Int64() const;
};

}  // namespace json
