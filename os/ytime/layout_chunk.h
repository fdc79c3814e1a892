// The elements of Go's layout language: the reference time Mon Jan 2
// 15:04:05 MST 2006 written the way the text shows it.
#pragma once

#include <string_view>

namespace ytime::detail {

enum class Elem {
  kNone,
  kLongMonth, kMonth, kNumMonth, kZeroMonth,
  kLongWeekDay, kWeekDay,
  kDay, kUnderDay, kZeroDay,
  kUnderYearDay, kZeroYearDay,
  kHour, kHour12, kZeroHour12,
  kMinute, kZeroMinute, kSecond, kZeroSecond,
  kLongYear, kYear,
  kPM, kpm,
  kTZ,
  // Offsets; the ISO forms print "Z" for UTC.
  kISO8601TZ, kISO8601SecondsTZ, kISO8601ShortTZ, kISO8601ColonTZ, kISO8601ColonSecondsTZ,
  kNumTZ, kNumSecondsTZ, kNumShortTZ, kNumColonTZ, kNumColonSecondsTZ,
  kFracSecond0, kFracSecond9,
};

struct Chunk {
  std::string_view prefix;  // literal text before the element
  Elem elem = Elem::kNone;
  std::string_view text;    // the element as written
  int digits = 0;           // fraction digits
  char separator = '.';     // fraction separator
  std::string_view rest;
};

// The first element of the layout, the text before it and the rest after it.
Chunk NextChunk(std::string_view layout);

inline bool IsDigitAt(std::string_view s, std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }

inline bool IsISOOffset(Elem e) { return e >= Elem::kISO8601TZ && e <= Elem::kISO8601ColonSecondsTZ; }

}  // namespace ytime::detail
