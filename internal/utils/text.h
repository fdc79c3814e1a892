// Text helpers shared by the framework packages: the default trim set and the trimming built on it, loose key comparison and small
// replacements.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/rt/any.h"
#include "internal/rt/utf8.h"
#include "internal/rt/map.h"

namespace utils {

// ---- Trimming ----

// Tab, vertical tab, line feed, carriage return, form feed, blank, NUL,
// 0x85 and 0xA0. The last two are not UTF-8 on their own, so as trim
// characters they stand for U+FFFD: every undecodable byte and U+FFFD itself.
std::string_view DefaultTrimChars();

// The characters of DefaultTrimChars() plus those of extra, removed from
// both ends, the start or the end of str, or from anywhere in it (the kept
// characters are re-encoded).
std::string Trim(std::string_view str, std::string_view extra = "");
std::string TrimLeft(std::string_view str, std::string_view extra = "");
std::string TrimRight(std::string_view str, std::string_view extra = "");
std::string TrimAll(std::string_view str, std::string_view extra = "");

// str cut at every delimiter (after each character when the delimiter is
// empty), each part trimmed, the parts empty after trimming left out.
// The result is never absent, only empty.
std::vector<std::string> SplitAndTrim(std::string_view str, std::string_view delimiter,
                                      std::string_view extra = "");

// str without the white space (Unicode's White_Space characters) at both
// ends, as line-oriented readers trim.
std::string_view TrimSpace(std::string_view str);

// The keys of a text-keyed map in byte order, as writers list them.
std::vector<std::string> SortedKeys(const rt::AnyMap& m);

// ---- Splitting and replacement ----

// The pieces between occurrences of delimiter: an empty text gives one empty
// piece; an empty delimiter splits after each character (undecodable bytes
// one by one) and gives no piece for an empty text.
std::vector<std::string> Split(std::string_view str, std::string_view delimiter);

// The first count non-overlapping occurrences of search replaced, left to
// right (all of them when count is negative). An empty search matches
// before every character and at the end.
std::string Replace(std::string_view origin, std::string_view search, std::string_view replace,
                    int count = -1);
// Every occurrence of each key replaced by its value, key after key.
std::string ReplaceByMap(std::string_view origin, const rt::Map<std::string, std::string>& replaces);
// Removes the backslash of every escape: "\x" becomes "x", "\\" becomes "\",
// and a backslash at the very end is dropped.
std::string StripSlashes(std::string_view str);

// ---- Case ----

// s in Unicode lower or upper case (simple case mappings); an undecodable
// byte becomes U+FFFD.
std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);

// ---- Loose comparison ----

// Equal under Unicode simple case folding.
bool EqualFold(std::string_view a, std::string_view b);
// str without every ASCII byte other than a letter or a digit; bytes outside
// ASCII stay.
std::string RemoveSymbols(std::string_view str);
// RemoveSymbols of both are EqualFold.
bool EqualFoldWithoutChars(std::string_view a, std::string_view b);
// (key found, its value): the exact key, else the first key in map order
// that is EqualFoldWithoutChars to it, else ("", nil).
std::pair<std::string, rt::Any> MapPossibleItemByKey(const rt::AnyMap& data, std::string_view key);

// ---- Small tests ----

// A first byte "a" to "z" upper-cased; any other text unchanged.
std::string UcFirst(std::string_view str);
// Digits, an optional leading "-", at most one "." that is neither the
// first nor the last byte; the empty text is not numeric.
bool IsNumeric(std::string_view str);
// The value of a hexadecimal digit of either case, -1 for any other byte.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
inline bool IsLetterUpper(char b) { return b >= 'A' && b <= 'Z'; }
inline bool IsLetterLower(char b) { return b >= 'a' && b <= 'z'; }

}  // namespace utils
