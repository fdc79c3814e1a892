// Go's layout language: the reference time Mon Jan 2 15:04:05 MST 2006
// written the way the text shows it.
#include <cctype>

#include "os/ytime/std_time.h"
#include "os/ytime/text_parts.h"
#include "os/ytime/zone.h"

namespace ytime {

namespace {

enum class Elem {
  kNone,
  kLongMonth, kMonth, kNumMonth, kZeroMonth,
  kLongWeekDay, kWeekDay,
  kDay, kUnderDay, kZeroDay,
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

bool IsDigitAt(std::string_view s, std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }

struct OffsetForm {
  std::string_view text;
  Elem num;
  Elem iso;
};
constexpr OffsetForm kOffsetForms[] = {
    {"07:00:00", Elem::kNumColonSecondsTZ, Elem::kISO8601ColonSecondsTZ},
    {"070000", Elem::kNumSecondsTZ, Elem::kISO8601SecondsTZ},
    {"07:00", Elem::kNumColonTZ, Elem::kISO8601ColonTZ},
    {"0700", Elem::kNumTZ, Elem::kISO8601TZ},
    {"07", Elem::kNumShortTZ, Elem::kISO8601ShortTZ},
};

// The first element of the layout, the text before it and the rest after it.
Chunk NextChunk(std::string_view l) {
  for (std::size_t i = 0; i < l.size(); ++i) {
    const auto has = [&](std::string_view s) { return l.substr(i, s.size()) == s; };
    const auto cut = [&](Elem e, std::size_t n) { return Chunk{l.substr(0, i), e, l.substr(i, n), 0, '.', l.substr(i + n)}; };
    switch (l[i]) {
      case 'J':
        if (has("January")) return cut(Elem::kLongMonth, 7);
        if (has("Jan")) return cut(Elem::kMonth, 3);
        break;
      case 'M':
        if (has("Monday")) return cut(Elem::kLongWeekDay, 6);
        if (has("Mon")) return cut(Elem::kWeekDay, 3);
        if (has("MST")) return cut(Elem::kTZ, 3);
        break;
      case '0':
        if (i + 1 < l.size() && l[i + 1] >= '1' && l[i + 1] <= '6') {
          static constexpr Elem kZero[] = {Elem::kZeroMonth,  Elem::kZeroDay,    Elem::kZeroHour12,
                                           Elem::kZeroMinute, Elem::kZeroSecond, Elem::kYear};
          return cut(kZero[l[i + 1] - '1'], 2);
        }
        break;
      case '1':
        if (has("15")) return cut(Elem::kHour, 2);
        return cut(Elem::kNumMonth, 1);
      case '2':
        if (has("2006")) return cut(Elem::kLongYear, 4);
        return cut(Elem::kDay, 1);
      case '_':
        if (has("_2")) {
          // "_2006" is a literal "_" and the long year.
          if (has("_2006")) return Chunk{l.substr(0, i + 1), Elem::kLongYear, l.substr(i + 1, 4), 0, '.', l.substr(i + 5)};
          return cut(Elem::kUnderDay, 2);
        }
        break;
      case '3': return cut(Elem::kHour12, 1);
      case '4': return cut(Elem::kMinute, 1);
      case '5': return cut(Elem::kSecond, 1);
      case 'P':
        if (has("PM")) return cut(Elem::kPM, 2);
        break;
      case 'p':
        if (has("pm")) return cut(Elem::kpm, 2);
        break;
      case '-':
      case 'Z':
        for (const OffsetForm& f : kOffsetForms) {
          if (l.substr(i + 1, f.text.size()) == f.text) return cut(l[i] == '-' ? f.num : f.iso, f.text.size() + 1);
        }
        break;
      case '.':
      case ',':
        if (i + 1 < l.size() && (l[i + 1] == '0' || l[i + 1] == '9')) {
          const char ch = l[i + 1];
          std::size_t j = i + 1;
          while (j < l.size() && l[j] == ch) ++j;
          if (!IsDigitAt(l, j)) {
            Chunk c = cut(ch == '0' ? Elem::kFracSecond0 : Elem::kFracSecond9, j - i);
            c.digits = static_cast<int>(j - i - 1);
            c.separator = l[i];
            return c;
          }
        }
        break;
      default: break;
    }
  }
  return Chunk{l, Elem::kNone, {}, 0, '.', {}};
}

bool IsISOOffset(Elem e) { return e >= Elem::kISO8601TZ && e <= Elem::kISO8601ColonSecondsTZ; }

void AppendZoneOffset(std::string& out, Elem e, int offset) {
  if (IsISOOffset(e) && offset == 0) {
    out += 'Z';
    return;
  }
  const bool colon = e == Elem::kNumColonTZ || e == Elem::kNumColonSecondsTZ || e == Elem::kISO8601ColonTZ ||
                     e == Elem::kISO8601ColonSecondsTZ;
  const bool short_form = e == Elem::kNumShortTZ || e == Elem::kISO8601ShortTZ;
  const bool seconds = e == Elem::kNumSecondsTZ || e == Elem::kNumColonSecondsTZ ||
                       e == Elem::kISO8601SecondsTZ || e == Elem::kISO8601ColonSecondsTZ;
  detail::AppendOffset(out, offset, colon);
  if (short_form) out.resize(out.size() - 2);  // sign and hours only
  if (seconds) {
    if (colon) out += ':';
    const int abs_offset = offset < 0 ? -offset : offset;
    detail::AppendTwo(out, abs_offset % 60);
  }
}

void AppendFraction(std::string& out, const Chunk& c, int nsec) {
  char digits[9];
  for (int i = 8, v = nsec; i >= 0; --i, v /= 10) digits[i] = static_cast<char>('0' + v % 10);
  int n = c.digits > 9 ? 9 : c.digits;
  if (c.elem == Elem::kFracSecond9) {
    while (n > 0 && digits[n - 1] == '0') --n;
    if (n == 0) return;
  }
  out += c.separator;
  out.append(digits, n);
}

void AppendElem(std::string& out, const Chunk& c, const Fields& f) {
  switch (c.elem) {
    case Elem::kNone: break;
    case Elem::kLongMonth: out += detail::kMonthNames[f.month - 1]; break;
    case Elem::kMonth: out += detail::kMonthNames[f.month - 1].substr(0, 3); break;
    case Elem::kNumMonth: detail::AppendInt(out, f.month, 0); break;
    case Elem::kZeroMonth: detail::AppendTwo(out, f.month); break;
    case Elem::kLongWeekDay: out += detail::kDayNames[f.weekday]; break;
    case Elem::kWeekDay: out += detail::kDayNames[f.weekday].substr(0, 3); break;
    case Elem::kDay: detail::AppendInt(out, f.day, 0); break;
    case Elem::kUnderDay:
      if (f.day < 10) out += ' ';
      detail::AppendInt(out, f.day, 0);
      break;
    case Elem::kZeroDay: detail::AppendTwo(out, f.day); break;
    case Elem::kHour: detail::AppendTwo(out, f.hour); break;
    case Elem::kHour12: detail::AppendInt(out, f.hour % 12 == 0 ? 12 : f.hour % 12, 0); break;
    case Elem::kZeroHour12: detail::AppendTwo(out, f.hour % 12 == 0 ? 12 : f.hour % 12); break;
    case Elem::kMinute: detail::AppendInt(out, f.minute, 0); break;
    case Elem::kZeroMinute: detail::AppendTwo(out, f.minute); break;
    case Elem::kSecond: detail::AppendInt(out, f.second, 0); break;
    case Elem::kZeroSecond: detail::AppendTwo(out, f.second); break;
    case Elem::kLongYear: detail::AppendInt(out, f.year, 4); break;
    case Elem::kYear: detail::AppendInt(out, ((f.year % 100) + 100) % 100, 2); break;
    case Elem::kPM: out += f.hour >= 12 ? "PM" : "AM"; break;
    case Elem::kpm: out += f.hour >= 12 ? "pm" : "am"; break;
    case Elem::kTZ:
      if (*f.abbr) {
        out += f.abbr;
      } else {
        detail::AppendOffset(out, f.offset, false);
      }
      break;
    case Elem::kFracSecond0:
    case Elem::kFracSecond9: AppendFraction(out, c, f.nanosecond); break;
    default: AppendZoneOffset(out, c.elem, f.offset); break;
  }
}

// ---- parsing -------------------------------------------------------------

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

bool Atoi(std::string_view s, int* out) {
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 1 << 30) return false;
  }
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

// The length of a zone abbreviation at the start of s: three upper-case
// letters, or four or five ending in "T" (and "WITA", "ChST", "MeST").
std::size_t ZoneAbbrLen(std::string_view s) {
  if (s.size() >= 4 && (s.substr(0, 4) == "ChST" || s.substr(0, 4) == "MeST")) return 4;
  if (s.substr(0, 3) == "GMT") {
    std::size_t n = 3;
    if (n < s.size() && (s[n] == '+' || s[n] == '-')) {
      std::size_t j = n + 1;
      while (IsDigitAt(s, j)) ++j;
      if (j > n + 1) return j;
    }
    return 3;
  }
  std::size_t upper = 0;
  while (upper < 6 && upper < s.size() && s[upper] >= 'A' && s[upper] <= 'Z') ++upper;
  switch (upper) {
    case 3: return 3;
    case 4: return s[3] == 'T' || s.substr(0, 4) == "WITA" ? 4 : 0;
    case 5: return s[4] == 'T' ? 5 : 0;
    default: return 0;
  }
}

// A fraction: the separator and n - 1 digits, scaled to nanoseconds.
bool ParseNanos(std::string_view s, std::size_t n, int* out) {
  if (s.empty() || (s[0] != '.' && s[0] != ',')) return false;
  if (n > 10) n = 10;
  int v = 0;
  if (!Atoi(s.substr(1, n - 1), &v)) return false;
  for (std::size_t i = n; i < 10; ++i) v *= 10;
  *out = v;
  return true;
}

bool ParseOffset(std::string_view& v, Elem e, int* offset) {
  std::string_view sign, hh, mm, ss = "00";
  switch (e) {
    case Elem::kISO8601ColonTZ:
    case Elem::kNumColonTZ:
      if (v.size() < 6 || v[3] != ':') return false;
      sign = v.substr(0, 1), hh = v.substr(1, 2), mm = v.substr(4, 2), v.remove_prefix(6);
      break;
    case Elem::kISO8601ShortTZ:
    case Elem::kNumShortTZ:
      if (v.size() < 3) return false;
      sign = v.substr(0, 1), hh = v.substr(1, 2), mm = "00", v.remove_prefix(3);
      break;
    case Elem::kISO8601ColonSecondsTZ:
    case Elem::kNumColonSecondsTZ:
      if (v.size() < 9 || v[3] != ':' || v[6] != ':') return false;
      sign = v.substr(0, 1), hh = v.substr(1, 2), mm = v.substr(4, 2), ss = v.substr(7, 2), v.remove_prefix(9);
      break;
    case Elem::kISO8601SecondsTZ:
    case Elem::kNumSecondsTZ:
      if (v.size() < 7) return false;
      sign = v.substr(0, 1), hh = v.substr(1, 2), mm = v.substr(3, 2), ss = v.substr(5, 2), v.remove_prefix(7);
      break;
    default:
      if (v.size() < 5) return false;
      sign = v.substr(0, 1), hh = v.substr(1, 2), mm = v.substr(3, 2), v.remove_prefix(5);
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
  std::string text = "parsing time " + rt::Quote(value);
  if (message.empty()) {
    text += " as " + rt::Quote(layout) + ": cannot parse " + rt::Quote(value_elem) + " as " + rt::Quote(layout_elem);
  } else {
    text += message;
  }
  return rt::NewError(std::move(text));
}

struct Parsed {
  int year = 0, month = -1, day = -1, hour = 0, minute = 0, second = 0, nsec = 0;
  bool am = false, pm = false;
  bool utc = false;
  int offset = 0;
  bool has_offset = false;
  std::string_view abbr;
};

// Reads one element from value; range names the field out of range.
bool ParseElem(std::string_view& value, const Chunk& c, std::string_view rest, Parsed& p, const char** range) {
  switch (c.elem) {
    case Elem::kYear: {
      if (value.size() < 2 || !Atoi(value.substr(0, 2), &p.year)) return false;
      p.year += p.year >= 69 ? 1900 : 2000;
      value.remove_prefix(2);
      return true;
    }
    case Elem::kLongYear:
      if (value.size() < 4 || !IsDigitAt(value, 0) || !Atoi(value.substr(0, 4), &p.year)) return false;
      value.remove_prefix(4);
      return true;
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
        const Elem next = NextChunk(rest).elem;
        if (next == Elem::kFracSecond0 || next == Elem::kFracSecond9) return true;
        std::size_t n = 2;
        while (IsDigitAt(value, n)) ++n;
        if (!ParseNanos(value, n, &p.nsec)) return false;
        value.remove_prefix(n);
      }
      return true;
    }
    case Elem::kPM:
    case Elem::kpm: {
      if (value.size() < 2) return false;
      const std::string_view s = value.substr(0, 2);
      const bool upper = c.elem == Elem::kPM;
      if (s == (upper ? "PM" : "pm")) {
        p.pm = true;
      } else if (s == (upper ? "AM" : "am")) {
        p.am = true;
      } else {
        return false;
      }
      value.remove_prefix(2);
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
      if (value.size() < n || !ParseNanos(value, n, &p.nsec)) return false;
      value.remove_prefix(n);
      return true;
    }
    case Elem::kFracSecond9: {
      if (value.size() < 2 || (value[0] != '.' && value[0] != ',') || !IsDigitAt(value, 1)) return true;
      std::size_t n = 1;
      while (IsDigitAt(value, n)) ++n;
      if (!ParseNanos(value, n, &p.nsec)) return false;
      value.remove_prefix(n);
      return true;
    }
    default:
      if (IsISOOffset(c.elem) && !value.empty() && value[0] == 'Z') {
        value.remove_prefix(1);
        p.utc = true;
        return true;
      }
      if (!ParseOffset(value, c.elem, &p.offset)) return false;
      p.has_offset = true;
      return true;
  }
}

// The instant of the fields: in UTC for "Z", at the offset or abbreviation
// read (in local when local uses it then), else in the default location.
StdTime Resolve(const Parsed& p, Location default_loc, Location local) {
  if (p.utc) return StdTime::Date(p.year, p.month, p.day, p.hour, p.minute, p.second, p.nsec, UTCLocation());
  if (p.has_offset) {
    const StdTime t = StdTime::Date(p.year, p.month, p.day, p.hour, p.minute, p.second, p.nsec, UTCLocation())
                          .Add(-static_cast<std::int64_t>(p.offset) * ytime::Second);
    const detail::ZoneAt z = detail::LookupZone(local, t.Unix());
    if (z.offset == p.offset && (p.abbr.empty() || p.abbr == z.abbr)) return t.In(local);
    return t.In(FixedZone(p.abbr, p.offset));
  }
  if (!p.abbr.empty()) {
    const StdTime t = StdTime::Date(p.year, p.month, p.day, p.hour, p.minute, p.second, p.nsec, UTCLocation());
    int offset = 0;
    if (detail::OffsetOfAbbr(local, p.abbr, t.Unix(), &offset)) {
      return t.Add(-static_cast<std::int64_t>(offset) * ytime::Second).In(local);
    }
    if (p.abbr.size() > 3 && p.abbr.substr(0, 3) == "GMT" && Atoi(p.abbr.substr(3), &offset)) offset *= 3600;
    return t.In(FixedZone(p.abbr, offset));
  }
  return StdTime::Date(p.year, p.month, p.day, p.hour, p.minute, p.second, p.nsec, default_loc);
}

rt::Result<StdTime> ParseWith(std::string_view layout, std::string_view value, Location default_loc,
                              Location local) {
  const std::string_view all_layout = layout, all_value = value;
  Parsed p;
  for (;;) {
    const Chunk c = NextChunk(layout);
    if (!Skip(value, c.prefix)) return {{}, ParseError(all_layout, all_value, c.prefix, value, "")};
    if (c.elem == Elem::kNone) {
      if (!value.empty()) {
        return {{}, ParseError(all_layout, all_value, "", value, ": extra text: " + rt::Quote(value))};
      }
      break;
    }
    layout = c.rest;
    const std::string_view hold = value;
    const char* range = nullptr;
    const bool ok = ParseElem(value, c, c.rest, p, &range);
    if (range) {
      return {{}, ParseError(all_layout, all_value, c.text, value, ": " + std::string(range) + " out of range")};
    }
    if (!ok) return {{}, ParseError(all_layout, all_value, c.text, hold, "")};
  }
  if (p.pm && p.hour < 12) {
    p.hour += 12;
  } else if (p.am && p.hour == 12) {
    p.hour = 0;
  }
  if (p.month < 0) p.month = 1;
  if (p.day < 0) p.day = 1;
  if (p.day < 1 || p.day > detail::DaysInMonth(p.month, p.year)) {
    return {{}, ParseError(all_layout, all_value, "", value, ": day out of range")};
  }
  return {Resolve(p, default_loc, local), nullptr};
}

}  // namespace

void StdTime::AppendFormat(std::string& out, std::string_view layout) const {
  const Fields f = Civil();
  while (!layout.empty()) {
    const Chunk c = NextChunk(layout);
    out += c.prefix;
    AppendElem(out, c, f);
    layout = c.rest;
  }
}

std::string StdTime::Format(std::string_view layout) const {
  std::string out;
  out.reserve(layout.size() + 10);
  AppendFormat(out, layout);
  return out;
}

rt::Result<StdTime> ParseInLocation(std::string_view layout, std::string_view value, Location loc) {
  return ParseWith(layout, value, loc, loc);
}

rt::Result<StdTime> Parse(std::string_view layout, std::string_view value) {
  return ParseWith(layout, value, UTCLocation(), LocalLocation());
}

}  // namespace ytime
