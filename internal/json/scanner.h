// The JSON scanner: checks JSON text by the rules and with the messages of
// Go's encoding/json, and lists the values it holds as tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "internal/rt/error.h"

namespace json::detail {

// Objects and arrays deeper than this are refused, as Go's scanner does.
inline constexpr std::size_t kMaxDepth = 10000;

enum class TokenKind : std::uint8_t { Null, True, False, Number, String, Array, Object };

// One JSON value. An array's elements, and an object's keys and values in
// turn, follow their container's token; next skips a value with all it holds.
struct Token {
  TokenKind kind;
  bool escaped = false;     // a string with an escape or a byte above 0x7F
  std::uint32_t count = 0;  // elements of an array, members of an object
  std::size_t next = 0;     // index of the token after this value
  std::size_t begin = 0;    // the value's bytes, quotes and brackets included
  std::size_t end = 0;
};

enum class ScanMode {
  kWhole,       // one value with nothing but white space around it
  kFirstValue,  // the first value; whatever follows it is left alone
};

struct ScanResult {
  rt::error err;           // a *json.SyntaxError
  bool truncated = false;  // kFirstValue: the input ended inside the value
  std::size_t end = 0;     // kFirstValue: the offset just after the value
};

// Scans data. In kWhole mode an early end of input is the error Go reports
// for it; in kFirstValue mode it sets truncated, and at_eof says whether a
// number that reaches the end of data is complete or may go on. tokens,
// when given, receives the values.
ScanResult Scan(std::string_view data, ScanMode mode, bool at_eof, std::vector<Token>* tokens);

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace json::detail
