// What the rules share: the value's text, the other fields of the data, the
// number texts and the failure of a rule.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "util/yvalid/internal/builtin/builtin.h"

namespace builtin::detail {

// The value's text.
std::string Text(const RunInput& in);

struct OtherField {
  std::string key;  // the key it was found under; empty when it was not found
  rt::Any value;
};
// The field of the raw data named name, found by loose matching.
OtherField FindField(const RunInput& in, std::string_view name);

// A whole text, without white space, as a 64-bit float (decimal, exponent,
// hexadecimal with a "p" exponent, infinity and not-a-number) or as a
// decimal 64-bit integer with an optional sign.
bool ReadFloat(std::string_view s, double& out);
bool ReadInt(std::string_view s, std::int64_t& out);
// The shortest decimal text of a float, without an exponent.
std::string FloatText(double f);

// Equal texts, ignoring case when asked.
bool SameText(std::string_view a, std::string_view b, bool case_insensitive);

// A plain error of the message with the rule's own placeholders filled.
rt::error Fail(const RunInput& in, std::initializer_list<Placeholder> placeholders = {});

// Whether the value (after following pointers) is a time value, and whether
// it is the zero time.
struct TimeKind {
  bool is_time = false;
  bool zero = false;
};
TimeKind TimeKindOf(const rt::Any& value);

// Whether the pattern matches anywhere in the text.
bool Matches(std::string_view pattern, std::string_view text);

}  // namespace builtin::detail
