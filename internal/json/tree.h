// The values Go's decoder makes of JSON for a variable of type interface{}:
// objects as map[string]interface {}, arrays as []interface {}, strings as
// string, numbers as float64 (or Number), true and false as bool, null as
// nil. The text is scanned and the value built in one pass.
#pragma once

#include <string>
#include <string_view>

#include "internal/json/scanner.h"
#include "internal/rt/any.h"

namespace json::detail {

struct Tree {
  ScanResult scan;         // how the text scanned, as Scan reports it
  rt::Any value;           // the value, when the text held a whole one
  std::string bad_number;  // the first number beyond float64's range, which reads as nil; empty when none
};

// Scans data as Scan does; with use_number, numbers become Numbers.
Tree ParseTree(std::string_view data, ScanMode mode, bool at_eof, bool use_number);

}  // namespace json::detail
