// Text functions: case conversion, positions and sub-strings, trimming,
// replacement, splitting and joining, comparison, lists and quoting, query
// strings, version comparison and text layout.
//
// Texts are byte strings holding UTF-8. Positions, offsets and lengths count
// bytes unless a function says characters; where characters are walked, a
// byte that does not begin a valid UTF-8 sequence counts as one U+FFFD.
// Only Parse fails; elsewhere bad arguments give empty text or -1.
//
//   ystr::CaseCamel("user_id");          // "UserId"
//   ystr::Trim("  a b  ");                // "a b"
//   ystr::SplitAndTrim("a, b,,c", ",");   // "a", "b", "c"
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/map.h"
#include "internal/rt/slice.h"

namespace rt {
class Any;
}

namespace ystr {

// What the position searches return when nothing is found.
inline constexpr int NotFoundIndex = -1;

// ---- Case conversion ----

// "user_id" -> "UserId", "SQLServer2Db" -> "SQLServer2Db": separators
// dropped, the letter after one (and the first letter) upper-cased,
// capitals kept.
std::string CaseCamel(std::string_view s);
// As CaseCamel, but a leading capital is lowered and the first word starts
// small: "user_id" -> "userId".
std::string CaseCamelLower(std::string_view s);
// "SQLServer2Db" -> "sql_server_2_db".
std::string CaseSnake(std::string_view s);
// "SQLServer2Db" -> "SQL_SERVER_2_DB".
std::string CaseSnakeScreaming(std::string_view s);
// "SQLServer2Db" -> "sql-server-2-db".
std::string CaseKebab(std::string_view s);
// "SQLServer2Db" -> "SQL-SERVER-2-DB".
std::string CaseKebabScreaming(std::string_view s);
// Words joined by del, in lower case.
std::string CaseDelimited(std::string_view s, char del);
// Words joined by del, in upper case when screaming, else in lower case.
// A word starts at a capital followed by a small letter and after a small
// letter followed by a capital; blanks, "_", "-" and "." become del, one
// each; digit runs touching letters are words of their own.
std::string CaseDelimitedScreaming(std::string_view s, char del, bool screaming);
// Snake case from the capitals of a camel-case text, digits left alone:
// "SQLServer2Db" -> "sql_server2_db", "UserID" -> "user_id". Leading blanks
// and separators are removed, trailing ones kept. A separator holding a
// capital ASCII letter would never stop producing capitals, so with one the
// word comes back unchanged.
std::string CaseSnakeFirstUpper(std::string_view word, std::string_view underscore = "_");

// ---- Positions ----

// Byte position of the first occurrence of needle at or after start_offset
// (negative: counted from the end), counted from the start of haystack; -1
// when absent, when haystack is empty, or when the offset lies outside it.
int Pos(std::string_view haystack, std::string_view needle, int start_offset = 0);
// Pos on the lower-cased texts; the position is one in the lower-cased text.
int PosI(std::string_view haystack, std::string_view needle, int start_offset = 0);
// Byte position of the last occurrence. A positive offset searches from it
// on; a negative one searches within the first len+offset+1 bytes.
int PosR(std::string_view haystack, std::string_view needle, int start_offset = 0);

// ---- Sub-strings ----

// The rest of haystack from the last byte of the first occurrence of needle;
// empty when needle is empty or absent. Str("abcdef", "cd") == "def".
std::string Str(std::string_view haystack, std::string_view needle);
// The rest of haystack after the first occurrence of needle.
std::string StrEx(std::string_view haystack, std::string_view needle);
// length bytes from start. A negative start counts from the end; without a
// length the rest of the text; a negative length leaves that many bytes off
// the end.
std::string SubStr(std::string_view str, int start, std::optional<int> length = std::nullopt);
// SubStr counted in characters.
std::string SubStrRune(std::string_view str, int start, std::optional<int> length = std::nullopt);
// The rest of str from the last occurrence of need on; empty when absent.
std::string SubStrFromR(std::string_view str, std::string_view need);
// str when it has fewer than length characters, else its first length
// characters followed by suffix.
std::string StrLimitRune(std::string_view str, int length, std::string_view suffix);

// ---- Trimming ----
// Every trim set is the framework's default trim set (white space, NUL and
// any undecodable byte or U+FFFD) plus the characters of character_mask.

std::string Trim(std::string_view str, std::string_view character_mask = "");
std::string TrimLeft(std::string_view str, std::string_view character_mask = "");
std::string TrimRight(std::string_view str, std::string_view character_mask = "");
// Every character of the set removed wherever it stands.
std::string TrimAll(std::string_view str, std::string_view character_mask = "");
// cut removed from the start again and again while str starts with it; at
// most count times unless count is -1. An empty cut removes nothing.
std::string TrimLeftStr(std::string_view str, std::string_view cut, int count = -1);
// str cut at every delimiter, each part trimmed, empty parts left out.
rt::Strings SplitAndTrim(std::string_view str, std::string_view delimiter, std::string_view character_mask = "");

// ---- Replacement, splitting and joining ----

// The first count non-overlapping occurrences of search replaced (all when
// count is negative); an empty search puts replace before every character
// and at the end.
std::string Replace(std::string_view origin, std::string_view search, std::string_view replace,
                    int count = -1);
// The list read as (search, replace) pairs, applied in order; an odd last
// element is ignored.
std::string ReplaceByArray(std::string_view origin, const rt::Strings& array);
// Every key replaced by its value, the keys in no fixed order.
std::string ReplaceByMap(std::string_view origin, const rt::Map<std::string, std::string>& replaces);
// The pieces between occurrences of delimiter: an empty text gives one empty
// piece; an empty delimiter splits after each character.
rt::Strings Split(std::string_view str, std::string_view delimiter);
std::string Join(const rt::Strings& array, std::string_view sep);
// Any value made a list of texts (yconv::Strings), joined with sep.
std::string JoinAny(const rt::Any& array, std::string_view sep);

// ---- Comparison and tests ----

// Equal under Unicode simple case folding.
bool Equal(std::string_view a, std::string_view b);
// -1, 0 or 1 by byte order.
int Compare(std::string_view a, std::string_view b);
bool Contains(std::string_view str, std::string_view substr);
// PosI(str, substr) != -1, so an empty str contains nothing.
bool ContainsI(std::string_view str, std::string_view substr);
// Some character of chars occurs in s.
bool ContainsAny(std::string_view s, std::string_view chars);
bool HasPrefix(std::string_view s, std::string_view prefix);
bool HasSuffix(std::string_view s, std::string_view suffix);
// Non-overlapping occurrences; for an empty substr the characters plus one.
int Count(std::string_view s, std::string_view substr);
// input repeated multiplier times; empty for a negative multiplier.
std::string Repeat(std::string_view input, int multiplier);
// Unicode simple lower and upper case mappings.
std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);
// A first byte "a" to "z" upper-cased.
std::string UcFirst(std::string_view s);
bool IsLetterUpper(char b);
// Digits, an optional leading "-", at most one "." that is neither first
// nor last.
bool IsNumeric(std::string_view s);

// ---- Lists and quoting ----

// Index of the first element equal to s; -1 when none.
int SearchArray(const rt::Strings& array, std::string_view s);
bool InArray(const rt::Strings& array, std::string_view s);
// Every element replaced, in place, by prefix followed by the element: as in
// Go, the change is seen through every slice that shares the elements.
void PrefixArray(const rt::Strings& array, std::string_view prefix);
// A backslash before each of . \ + * ? [ ] ^ $ ( ) (not braces or "|").
std::string QuoteMeta(std::string_view str);
// A backslash before each character that occurs in chars.
std::string QuoteMeta(std::string_view str, std::string_view chars);

// ---- Query strings ----

// A URL query string as nested maps: "a=1&b[]=2&b[]=3&c[d]=4" gives
// {a: "1", b: ["2", "3"], c: {d: "4"}}; a[][x]=1 appends a map to the list
// a unless its last map lacks x. Values are texts (std::string), lists
// (rt::AnyList) and maps (rt::AnyMap). Keys and values are unescaped ("+"
// is a blank); blanks, "." and an unclosed "[" in a name become "_"; parts
// without "=", with "=" first or with a name starting with "[" are skipped;
// a later value replaces an earlier one. An empty text gives a nil map. A
// malformed escape, or a key that meets a stored value of the wrong kind
// (a=1&a[]=2), gives a nil map and an error (CodeInvalidParameter for the
// latter).
rt::Result<rt::AnyMap> Parse(std::string_view s);

// ---- Versions ----

// 1 when a is newer, -1 when older, 0 when equal: trimmed, one leading "v"
// removed, the "."-separated elements compared as numbers (a text that is
// no number counts 0), the shorter list filled with zeros.
int CompareVersion(std::string_view a, std::string_view b);
// CompareVersion for Go module versions: a pseudo-version's commit hash
// and a "+" suffix are left out, "-" separates elements too, a
// pseudo-version (release, time stamp, hash) is older than its release and
// "+incompatible" is older than the same version without it.
int CompareVersionGo(std::string_view a, std::string_view b);

// ---- Text layout ----

// Lines of at most width bytes, broken with br (a line feed when empty) at
// blanks and after the punctuation , . : ; ~ and the ellipsis and
// ideographic and full-width marks; blanks before a break are dropped, a
// line feed in str stays a line feed, and a word of width bytes or more is
// never broken.
std::string WordWrap(std::string_view str, int width, std::string_view br);
// The middle percent (clamped to 0-100) of the characters replaced by hide
// repeated; in an address with "@", only the part before it is masked and
// the part after it up to a further "@" is kept.
std::string HideStr(std::string_view str, int percent, std::string_view hide);
// Every "\r\n", "\n\r", "\r" and "\n" replaced by "<br>" ("<br />" for XHTML).
std::string Nl2Br(std::string_view str, bool isXhtml = false);

}  // namespace ystr
