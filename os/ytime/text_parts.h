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

// An offset in seconds east of UTC as sign, hours and minutes, with colon
// between them when asked ("+0800", "-05:30").
inline void AppendOffset(std::string& out, int offset, bool colon) {
  int minutes = offset / 60;
  if (minutes < 0) {
    out += '-';
    minutes = -minutes;
  } else {
    out += '+';
  }
  AppendTwo(out, minutes / 60);
  if (colon) out += ':';
  AppendTwo(out, minutes % 60);
}

// Days in a month of a year (February 29 in leap years).
inline int DaysInMonth(int month, int year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace ytime::detail
