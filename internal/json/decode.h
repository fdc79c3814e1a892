// Reading JSON into values by Go's encoding/json rules.
#pragma once

#include <string_view>
#include <vector>

#include "internal/json/scanner.h"
#include "internal/rt/value.h"

namespace json::detail {

// Whether target can take a decoded value: a settable value, or a non-nil
// pointer; otherwise Go's InvalidUnmarshalError.
rt::error CheckTarget(const rt::Value& target);

// Stores the value that tokens (scanned from data) describe into target.
// A JSON value that does not fit its Go value leaves that value as it was
// and decoding goes on; the first such mismatch is returned at the end. An
// error of an UnmarshalJSON or UnmarshalText method ends the decoding.
// With use_number, numbers stored into values of any type are Numbers.
rt::error Decode(std::string_view data, const std::vector<Token>& tokens, const rt::Value& target,
                 bool use_number);

}  // namespace json::detail
