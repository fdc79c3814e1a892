// Reading JSON into values by Go's encoding/json rules.
#pragma once

#include <string_view>

#include "internal/json/scanner.h"
#include "internal/rt/value.h"

namespace json::detail {

// Scans text (one whole value, or the first: see Scan) and, when it holds
// a complete value, stores that into target: a settable value, or what a
// non-nil pointer points to (else Go's InvalidUnmarshalError). A variable
// of type interface{} gets the value built as it is scanned; other targets
// are decoded from the scanned tokens. A JSON value that does not fit its
// Go value leaves that value as it was and decoding goes on; the first
// such mismatch is returned at the end. An error of an UnmarshalJSON or
// UnmarshalText method ends the decoding. With use_number, numbers stored
// into values of any type are Numbers. scan receives how the text scanned;
// its error, if any, is the one returned.
rt::error DecodeText(std::string_view text, ScanMode mode, bool at_eof, const rt::Value& target, bool use_number,
                     ScanResult* scan);

}  // namespace json::detail
