// Reading by Go's layout language.
#include <cctype>
#include <cstdint>

#include "os/ytime/layout_chunk.h"
#include "os/ytime/std_time.h"
#include "os/ytime/text_parts.h"
#include "os/ytime/zone.h"

namespace ytime {

namespace {

using detail::Chunk;
using detail::Elem;
using detail::IsDigitAt;

// A number of one or two digits (exactly two when fixed).
bool GetNum(std::string_view& s, bool fixed, int* out) {
  if (!IsDigitAt(s, 0)) return false;
  if (!IsDigitAt(s, 1)) {
    if (fixed) return false;
    *out = s[0] - '0';
    s.remove_prefix(1);
    return true;
  }
  *out = (s[0] - '0') * 10 + (s[1] - '0');
  s.remove_prefix(2);
  return true;
}

// A number of one to three digits (exactly three when fixed).
bool GetNum3(std::string_view& s, bool fixed, int* out) {
  int n = 0;
  std::size_t i = 0;
  for (; i < 3 && IsDigitAt(s, i); ++i) n = n * 10 + (s[i] - '0');
  if (i == 0 || (fixed && i != 3)) return false;
  *out = n;
  s.remove_prefix(i);
  return true;
}

// The leading digits of s as a number, which they must start with; false
// when there are none or the number passes limit.
bool LeadingInt(std::string_view& s, std::int64_t limit, std::int64_t* out) {
  std::size_t i = 0;
  std::int64_t v = 0;
  for (; IsDigitAt(s, i); ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > limit) return false;
  }
  if (i == 0) return false;
  s.remove_prefix(i);
  *out = v;
  return true;
}

// A whole text as a decimal number with an optional sign.
bool Atoi(std::string_view s, int* out) {
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  std::int64_t v = 0;
  if (!LeadingInt(s, std::int64_t{1} << 31, &v) || !s.empty()) return false;
  *out = static_cast<int>(neg ? -v : v);
  return true;
}

// The index of the name (or its first len bytes) that starts s, compared
// without ASCII case; -1 when none does.
template <std::size_t N>
int LookupName(std::string_view& s, const std::string_view (&names)[N], std::size_t len) {
  for (std::size_t i = 0; i < N; ++i) {
    const std::string_view name = len ? names[i].substr(0, len) : names[i];
    if (s.size() < name.size()) continue;
    bool same = true;
    for (std::size_t j = 0; j < name.size() && same; ++j) {
      same = std::tolower(static_cast<unsigned char>(s[j])) == std::tolower(static_cast<unsigned char>(name[j]));
    }
    if (same) {
      s.remove_prefix(name.size());
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The largest hour count of a zone written as a sign and hours ("+05",
// "GMT-3"): a zone's offset is less than a day.
constexpr std::int64_t kMaxZoneHours = 23;

// The length of a sign and a number of hours at the start of s, 0 when s
// does not start with one.
std::size_t SignedHoursLen(std::string_view s) {
  if (s.empty() || (s[0] != '+' && s[0] != '-')) return 0;
  std::string_view digits = s.substr(1);
  std::int64_t hours = 0;
  if (!LeadingInt(digits, kMaxZoneHours, &hours)) return 0;
  return s.size() - digits.size();
}

// The length of a zone abbreviation at the start of s: three upper-case
// letters, or four or five ending in "T" (and "WITA", "ChST", "MeST");
// "GMT" with a signed number of hours; a signed number of hours ("-05",
// "+0000"). 0 when s starts with none.
std::size_t ZoneAbbrLen(std::string_view s) {
  if (s.size() < 3) return 0;
  if (s.size() >= 4 && (s.substr(0, 4) == "ChST" || s.substr(0, 4) == "MeST")) return 4;
  if (s.substr(0, 3) == "GMT") return 3 + SignedHoursLen(s.substr(3));
  if (s[0] == '+' || s[0] == '-') return SignedHoursLen(s);
  std::size_t upper = 0;
  while (upper < 6 && upper < s.size() && s[upper] >= 'A' && s[upper] <= 'Z') ++upper;
  switch (upper) {
    case 3: return 3;
    case 4: return s[3] == 'T' || s.substr(0, 4) == "WITA" ? 4 : 0;
    case 5: return s[4] == 'T' ? 5 : 0;
    default: return 0;
  }
}

// A fraction of n bytes: the separator and up to nine digits of them,
// scaled to nanoseconds.
bool ParseNanos(std::string_view s, std::size_t n, int* out, const char** range) {
  if (s.empty() || (s[0] != '.' && s[0] != ',')) return false;
  if (n > 10) n = 10;
  int v = 0;
  if (!Atoi(s.substr(1, n - 1), &v)) return false;
  if (v < 0) {
    *range = "fractional second";
    return true;
  }
  for (std::size_t i = n; i < 10; ++i) v *= 10;
  *out = v;
  return true;
}

// A numeric offset; the value is past the form's width even when its
// fields do not read.
bool ParseOffset(std::string_view& v, Elem e, int* offset) {
  std::string_view sign, hh, mm = "00", ss = "00";
  const auto take = [&v](std::size_t n) {
    const std::string_view s = v.substr(0, n);
    v.remove_prefix(n);
    return s;
  };
  switch (e) {
    case Elem::kISO8601ColonTZ:
    case Elem::kNumColonTZ:
      if (v.size() < 6 || v[3] != ':') return false;
      sign = take(1), hh = take(2), take(1), mm = take(2);
      break;
    case Elem::kISO8601ShortTZ:
    case Elem::kNumShortTZ:
      if (v.size() < 3) return false;
      sign = take(1), hh = take(2);
      break;
    case Elem::kISO8601ColonSecondsTZ:
    case Elem::kNumColonSecondsTZ:
      if (v.size() < 9 || v[3] != ':' || v[6] != ':') return false;
      sign = take(1), hh = take(2), take(1), mm = take(2), take(1), ss = take(2);
      break;
    case Elem::kISO8601SecondsTZ:
    case Elem::kNumSecondsTZ:
      if (v.size() < 7) return false;
      sign = take(1), hh = take(2), mm = take(2), ss = take(2);
      break;
    default:
      if (v.size() < 5) return false;
      sign = take(1), hh = take(2), mm = take(2);
      break;
  }
  int h = 0, m = 0, s = 0;
  if (!GetNum(hh, true, &h) || !GetNum(mm, true, &m) || !GetNum(ss, true, &s)) return false;
  *offset = (h * 60 + m) * 60 + s;
  if (sign == "-") {
    *offset = -*offset;
  } else if (sign != "+") {
    return false;
  }
  return true;
}

// Literal layout text: a run of blanks matches a run of blanks.
bool Skip(std::string_view& value, std::string_view prefix) {
  while (!prefix.empty()) {
    if (prefix[0] == ' ') {
      if (!value.empty() && value[0] != ' ') return false;
      while (!prefix.empty() && prefix[0] == ' ') prefix.remove_prefix(1);
      while (!value.empty() && value[0] == ' ') value.remove_prefix(1);
      continue;
    }
    if (value.empty() || value[0] != prefix[0]) return false;
    prefix.remove_prefix(1);
    value.remove_prefix(1);
  }
  return true;
}

rt::error ParseError(std::string_view layout, std::string_view value, std::string_view layout_elem,
                     std::string_view value_elem, std::string_view message) {
  using detail::QuoteValue;
  std::string text = "parsing time " + QuoteValue(value);
  if (message.empty()) {
    text += " as " + QuoteValue(layout) + ": cannot parse " + QuoteValue(value_elem) + " as " + QuoteValue(layout_elem);
  } else {
    text += message;
  }
  return rt::NewError(std::move(text));
}

struct Parsed {
  int year = 0, month = -1, day = -1, yday = -1, hour = 0, minute = 0, second = 0, nsec = 0;
  bool am = false, pm = false;
  bool utc = false;
  int offset = 0;
  bool has_offset = false;
  std::string_view abbr;
};

// Reads one element from value, leaving value where the reading stopped
// (past a fixed-width field even when it does not read); range names the
// field out of range.
bool ParseElem(std::string_view& value, const Chunk& c, Parsed& p, const char** range) {
  switch (c.elem) {
    case Elem::kYear: {
      if (value.size() < 2) return false;
      const std::string_view digits = value.substr(0, 2);
      value.remove_prefix(2);
      if (!Atoi(digits, &p.year)) return false;
      p.year += p.year >= 69 ? 1900 : 2000;
      return true;
    }
    case Elem::kLongYear: {
      if (value.size() < 4 || !IsDigitAt(value, 0)) return false;
      const std::string_view digits = value.substr(0, 4);
      value.remove_prefix(4);
      return Atoi(digits, &p.year);
    }
    case Elem::kMonth:
    case Elem::kLongMonth: {
      const int m = LookupName(value, detail::kMonthNames, c.elem == Elem::kMonth ? 3 : 0);
      if (m < 0) return false;
      p.month = m + 1;
      return true;
    }
    case Elem::kNumMonth:
    case Elem::kZeroMonth:
      if (!GetNum(value, c.elem == Elem::kZeroMonth, &p.month)) return false;
      if (p.month <= 0 || p.month > 12) *range = "month";
      return true;
    case Elem::kWeekDay:
    case Elem::kLongWeekDay: return LookupName(value, detail::kDayNames, c.elem == Elem::kWeekDay ? 3 : 0) >= 0;
    case Elem::kDay:
    case Elem::kUnderDay:
    case Elem::kZeroDay:
      if (c.elem == Elem::kUnderDay && !value.empty() && value[0] == ' ') value.remove_prefix(1);
      return GetNum(value, c.elem == Elem::kZeroDay, &p.day);
    case Elem::kUnderYearDay:
    case Elem::kZeroYearDay:
      for (int i = 0; i < 2 && c.elem == Elem::kUnderYearDay && !value.empty() && value[0] == ' '; ++i) {
        value.remove_prefix(1);
      }
      return GetNum3(value, c.elem == Elem::kZeroYearDay, &p.yday);
    case Elem::kHour:
      if (!GetNum(value, false, &p.hour)) return false;
      if (p.hour >= 24) *range = "hour";
      return true;
    case Elem::kHour12:
    case Elem::kZeroHour12:
      if (!GetNum(value, c.elem == Elem::kZeroHour12, &p.hour)) return false;
      if (p.hour > 12) *range = "hour";
      return true;
    case Elem::kMinute:
    case Elem::kZeroMinute:
      if (!GetNum(value, c.elem == Elem::kZeroMinute, &p.minute)) return false;
      if (p.minute >= 60) *range = "minute";
      return true;
    case Elem::kSecond:
    case Elem::kZeroSecond: {
      if (!GetNum(value, c.elem == Elem::kZeroSecond, &p.second)) return false;
      if (p.second >= 60) {
        *range = "second";
        return true;
      }
      // A fraction in the text that the layout does not name is read too.
      if (value.size() >= 2 && (value[0] == '.' || value[0] == ',') && IsDigitAt(value, 1)) {
        const Elem next = detail::NextChunk(c.rest).elem;
        if (next == Elem::kFracSecond0 || next == Elem::kFracSecond9) return true;
        std::size_t n = 2;
        while (IsDigitAt(value, n)) ++n;
        const bool ok = ParseNanos(value, n, &p.nsec, range);
        value.remove_prefix(n);
        return ok;
      }
      return true;
    }
    case Elem::kPM:
    case Elem::kpm: {
      if (value.size() < 2) return false;
      const std::string_view s = value.substr(0, 2);
      value.remove_prefix(2);
      const bool upper = c.elem == Elem::kPM;
      if (s == (upper ? "PM" : "pm")) {
        p.pm = true;
      } else if (s == (upper ? "AM" : "am")) {
        p.am = true;
      } else {
        return false;
      }
      return true;
    }
    case Elem::kTZ: {
      if (value.substr(0, 3) == "UTC") {
        p.utc = true;
        value.remove_prefix(3);
        return true;
      }
      const std::size_t n = ZoneAbbrLen(value);
      if (n == 0) return false;
      p.abbr = value.substr(0, n);
      value.remove_prefix(n);
      return true;
    }
    case Elem::kFracSecond0: {
      const std::size_t n = 1 + c.digits;
      if (value.size() < n) return false;
      const bool ok = ParseNanos(value, n, &p.nsec, range);
      value.remove_prefix(n);
      return ok;
    }
    case Elem::kFracSecond9: {
      if (value.size() < 2 || (value[0] != '.' && value[0] != ',') || !IsDigitAt(value, 1)) return true;
      std::size_t n = 1;
      while (n <= 9 && IsDigitAt(value, n)) ++n;
      const bool ok = ParseNanos(value, n, &p.nsec, range);
      value.remove_prefix(n);
      return ok;
    }
    default: {
      const bool z_allowed = c.elem == Elem::kISO8601TZ || c.elem == Elem::kISO8601ShortTZ ||
                             c.elem == Elem::kISO8601ColonTZ;
      if (z_allowed && !value.empty() && value[0] == 'Z') {
        value.remove_prefix(1);
        p.utc = true;
        return true;
      }
      if (!ParseOffset(value, c.elem, &p.offset)) return false;
      p.has_offset = true;
      return true;
    }
  }
}

// Month and day from the day of the year; the error's message when it is
// out of range or disagrees with a month or day read.
const char* ApplyYearDay(Parsed& p) {
  static constexpr int kDaysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  int yday = p.yday, month = 0, day = 0;
  if (detail::DaysInMonth(2, p.year) == 29) {
    if (yday == 31 + 29) {
      month = 2;
      day = 29;
    } else if (yday > 31 + 29) {
      --yday;
    }
  }
  if (yday < 1 || yday > 365) return ": day-of-year out of range";
  if (month == 0) {
    month = (yday - 1) / 31 + 1;
    if (kDaysBefore[month] < yday) ++month;
    day = yday - kDaysBefore[month - 1];
  }
  if (p.month >= 0 && p.month != month) return ": day-of-year does not match month";
  if (p.day >= 0 && p.day != day) return ": day-of-year does not match day";
  p.month = month;
  p.day = day;
  return nullptr;
}

// The instant of the fields: in UTC for "Z" and "UTC"; at the offset read,
// in local when local has that offset (and abbreviation) then; at the
// offset local gives the abbreviation read, else in a zone of that name at
// offset 0 (or the hours of "GMT+h"); else in the default location.
StdTime Resolve(const Parsed& p, Location default_loc, Location local) {
  if (!p.utc && !p.has_offset && p.abbr.empty()) {
    return StdTime::Date(p.year, p.month, p.day, p.hour, p.minute, p.second, p.nsec, default_loc);
  }
  const StdTime wall = StdTime::Date(p.year, p.month, p.day, p.hour, p.minute, p.second, p.nsec, UTCLocation());
  if (p.utc) return wall;
  if (p.has_offset) {
    const StdTime t = wall.Add(-static_cast<std::int64_t>(p.offset) * ytime::Second);
    const detail::ZoneAt z = detail::LookupZone(local, t.Unix());
    if (z.offset == p.offset && (p.abbr.empty() || p.abbr == z.abbr)) return t.In(local);
    return t.In(FixedZone(p.abbr, p.offset));
  }
  int offset = 0;
  if (detail::OffsetOfAbbr(local, p.abbr, wall.Unix(), &offset)) {
    return wall.Add(-static_cast<std::int64_t>(offset) * ytime::Second).In(local);
  }
  // ZoneAbbrLen let only hours below a day through.
  if (p.abbr.size() > 3 && p.abbr.substr(0, 3) == "GMT" && Atoi(p.abbr.substr(3), &offset)) offset *= 3600;
  return wall.In(FixedZone(p.abbr, offset));
}

rt::Result<StdTime> ParseWith(std::string_view layout, std::string_view value, Location default_loc,
                              Location local) {
  const std::string_view all_layout = layout, all_value = value;
  Parsed p;
  for (;;) {
    const Chunk c = detail::NextChunk(layout);
    if (!Skip(value, c.prefix)) return {{}, ParseError(all_layout, all_value, c.prefix, value, "")};
    if (c.elem == Elem::kNone) {
      if (!value.empty()) {
        return {{}, ParseError(all_layout, all_value, "", value, ": extra text: " + detail::QuoteValue(value))};
      }
      break;
    }
    layout = c.rest;
    const char* range = nullptr;
    const bool ok = ParseElem(value, c, p, &range);
    if (range) {
      return {{}, ParseError(all_layout, all_value, c.text, value, ": " + std::string(range) + " out of range")};
    }
    if (!ok) return {{}, ParseError(all_layout, all_value, c.text, value, "")};
  }
  if (p.pm && p.hour < 12) {
    p.hour += 12;
  } else if (p.am && p.hour == 12) {
    p.hour = 0;
  }
  if (p.yday >= 0) {
    if (const char* message = ApplyYearDay(p)) return {{}, ParseError(all_layout, all_value, "", value, message)};
  } else {
    if (p.month < 0) p.month = 1;
    if (p.day < 0) p.day = 1;
  }
  if (p.day < 1 || p.day > detail::DaysInMonth(p.month, p.year)) {
    return {{}, ParseError(all_layout, all_value, "", value, ": day out of range")};
  }
  return {Resolve(p, default_loc, local), nullptr};
}

}  // namespace

rt::Result<StdTime> ParseInLocation(std::string_view layout, std::string_view value, Location loc) {
  return ParseWith(layout, value, loc, loc);
}

rt::Result<StdTime> Parse(std::string_view layout, std::string_view value) {
  return ParseWith(layout, value, UTCLocation(), LocalLocation());
}

}  // namespace ytime
