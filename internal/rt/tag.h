// The syntax of Go field tags: key:"value" pairs separated by blanks, each
// value a double-quoted literal with backslash escapes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt {

struct TagPair {
  std::string_view key;
  std::string_view quoted;  // the value with its quotes, escapes unresolved
};

// Reads the pair at the start of tag (after blanks) and moves tag past it.
// False at the end of the text or at a syntax fault: a key of no bytes, a
// key not followed by ':' and '"', or a value without its closing quote.
bool NextTagPair(std::string_view& tag, TagPair& pair);

// Go's strconv.Unquote of a double-quoted literal: its escapes resolved (\a \b \f \n \r \t \v
// \\ \", three octal digits, \x with two, \u with four and \U with eight hex
// digits); bytes that are no valid UTF-8 become U+FFFD. Nothing when an
// escape is malformed or the literal holds a raw line break.
std::optional<std::string> Unquote(std::string_view quoted);

// The value of the key, unquoted; nothing when the key is absent, when a
// syntax fault comes first, or when its value is malformed.
std::optional<std::string> LookupTag(std::string_view tag, std::string_view key);

}  // namespace rt
