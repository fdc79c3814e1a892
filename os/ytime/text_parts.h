// Names and number forms shared by the layout language and the letters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ytime::detail {

inline constexpr std::string_view kMonthNames[12] = {"January", "February", "March",     "April",
                                                     "May",     "June",     "July",      "August",
                                                     "September", "October", "November", "December"};
inline constexpr std::string_view kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

// v in decimal, zero-padded to width digits; a negative v gets its "-" first.
inline void AppendInt(std::string& out, std::int64_t v, int width) {
  if (v < 0) {
    out += '-';
    v = -v;
  }
  char buf[24];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  for (int i = n; i < width; ++i) out += '0';
  while (n > 0) out += buf[--n];
}

inline void AppendTwo(std::string& out, int v) {
  out += static_cast<char>('0' + v / 10);
  out += static_cast<char>('0' + v % 10);
}

// An offset in seconds east of UTC as sign, hours (two digits or more) and
// minutes, with a colon between them when asked ("+0800", "-05:30",
// "+2500").
inline void AppendOffset(std::string& out, int offset, bool colon) {
  int minutes = offset / 60;
  if (minutes < 0) {
    out += '-';
    minutes = -minutes;
  } else {
    out += '+';
  }
  AppendInt(out, minutes / 60, 2);
  if (colon) out += ':';
  AppendTwo(out, minutes % 60);
}

// s in double quotes as the time package's errors show it: '"' and '\\'
// escaped with a backslash, every byte below a blank or above 127 written
// as \xNN, the rest as it is.
inline std::string QuoteValue(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < ' ' || b >= 0x80) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// Days in a month of a year (February 29 in leap years).
inline int DaysInMonth(int month, int year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace ytime::detail
