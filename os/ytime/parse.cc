// Reading times from text without a format, and timestamps by magnitude.
#include <re2/re2.h>

#include <array>
#include <cctype>
#include <charconv>
#include <limits>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/utils/text.h"
#include "os/ytime/date_pattern.h"
#include "os/ytime/ytime.h"
#include "os/ytime/zone.h"

namespace ytime {

namespace {

using detail::DateGroups;
using detail::kDateGroups;

// The year-first pattern is read by hand (date_pattern.h).
struct Patterns {
  // The groups are date, clock, fraction, zone designator, sign and zone digits, the order
  // FromDateMatch reads them in. "03.Sept.2023 10:15:30+08:00" gives "03.Sept.2023", "10:15:30",
  // two empty groups, "+" and "08:00".
  RE2 day_first{R"((\d{1,2}[-/\.][A-Za-z]{3,}[-/\.]\d{4})[:\sT-]*(\d{0,2}:{0,1}\d{0,2}:{0,1}\d{0,2}){0,1}\.{0,1}(\d{0,9})([\sZ]{0,1})([\+-]{0,1})([:\d]*))"};
  RE2 time_only{R"((\d{2}):(\d{2}):(\d{2})\.{0,1}(\d{0,9}))"};
};

// The patterns are compiled on the first call and never freed, so they stay usable while other
// static objects are destroyed.
const Patterns& DatePatterns() {
  static const Patterns* const p = new Patterns();
  return *p;
}

struct MonthName {
  std::string_view name;
  int month;
};
// Names are compared whole and in lower case, so each accepted short form needs its own entry.
// "may" stands once because both its forms are the same.
constexpr MonthName kMonthNames[] = {
    {"jan", 1},     {"feb", 2},      {"mar", 3},     {"apr", 4},        {"may", 5},      {"jun", 6},
    {"jul", 7},     {"aug", 8},      {"sep", 9},     {"sept", 9},       {"oct", 10},     {"nov", 11},
    {"dec", 12},    {"january", 1},  {"february", 2}, {"march", 3},     {"april", 4},    {"june", 6},
    {"july", 7},    {"august", 8},   {"september", 9}, {"october", 10}, {"november", 11}, {"december", 12},
};

// A decimal integer with an optional sign; 0 when the text is none.
std::int64_t Atoi(std::string_view s) {
  // std::from_chars reads a minus but not a plus.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Text read only in part, such as "12a", counts as 0, and so does a number too large for 64
  // bits.
  return ec == std::errc() && end == s.data() + s.size() ? v : 0;
}

int MonthOfName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const MonthName& m : kMonthNames) {
    if (m.name == lower) return m.month;
  }
  return 0;
}

// The first three parts of s split at sep; how many parts there are.
std::size_t SplitOn(std::string_view s, char sep, std::array<std::string_view, 3>& parts) {
  std::size_t n = 0;
  for (std::size_t start = 0;; ++n) {
    const std::size_t at = s.find(sep, start);
    // For the last part, at is npos and the length is huge, which substr clips to the end of s.
    // Parts past the third are counted but not stored.
    if (n < parts.size()) parts[n] = s.substr(start, at - start);
    if (at == std::string_view::npos) return n + 1;
    start = at + 1;
  }
}

// Year, month and day of "2023-03-03", "2023/3/3", "03.Sept.2023".
CivilDate SplitDate(std::string_view date) {
  std::array<std::string_view, 3> parts;
  // Each attempt overwrites parts, and the first separator that gives three parts or more wins.
  if (SplitOn(date, '-', parts) < 3 && SplitOn(date, '/', parts) < 3 && SplitOn(date, '.', parts) < 3) return {};
  // A numeric middle part means the year comes first; a month name there means the day does.
  if (utils::IsNumeric(parts[1])) {
    return CivilDate{static_cast<int>(Atoi(parts[0])), static_cast<int>(Atoi(parts[1])),
                     static_cast<int>(Atoi(parts[2]))};
  }
  if (const int month = MonthOfName(parts[1])) {
    return CivilDate{static_cast<int>(Atoi(parts[2])), month, static_cast<int>(Atoi(parts[0]))};
  }
  return {};
}

// Fraction digits as nanoseconds: "045" is 45000000.
std::int64_t Nanos(std::string_view digits) {
  // Each missing digit is worth a factor of ten: "5" is multiplied eight times to 500000000. An
  // empty group stays 0.
  std::int64_t v = Atoi(digits);
  for (std::size_t i = digits.size(); i < 9; ++i) v *= 10;
  return v;
}

// "hhmmss" from the time group: colons removed, padded on the right.
std::string ClockDigits(std::string_view group) {
  std::string digits;
  for (char c : group) {
    if (c != ':') digits += c;
  }
  // "10:15" becomes "1015" and then "101500", and an empty group becomes midnight. The result has
  // at least six digits, which the fixed positions cut out by FromDateMatch rely on.
  if (digits.size() <= 5) digits.resize(6, '0');
  return digits;
}

// The offset named by the zone groups, in seconds east of UTC; has_zone is
// false when the text names none.
rt::error ZoneOffset(std::string_view designator, std::string_view sign, std::string_view digits_group,
                     bool* has_zone, int* offset) {
  *has_zone = false;
  std::string digits;
  if (!digits_group.empty()) {
    for (char c : digits_group) {
      if (c != ':') digits += c;
    }
  } else if (!designator.empty()) {
    // A designator without digits means offset 0. The zeros carry it past the test for empty
    // digits below.
    digits = "000000";
  }
  while (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.erase(0, 1);
  // No digits, or more than six, count as no zone at all and not as an error, so the caller uses
  // local time.
  if (digits.empty() || digits.size() > 6) return nullptr;
  // Missing minutes and seconds become zero: "08" is read as "080000".
  digits.resize(6, '0');
  const std::int64_t h = Atoi(digits.substr(0, 2)), m = Atoi(digits.substr(2, 2)), s = Atoi(digits.substr(4, 2));
  if (h > 24 || m > 59 || s > 59) {
    return yerror::NewCodef(ycode::CodeInvalidParameter, "invalid zone string \"%s\"", digits_group);
  }
  // "0530" gives 5 * 3600 + 30 * 60 = 19800.
  const int east = static_cast<int>(h * 3600 + m * 60 + s);
  *offset = sign == "+" ? east : -east;  // digits without a sign count as west of UTC
  *has_zone = true;
  return nullptr;
}

rt::Result<Time> FromDateMatch(std::string_view text, const DateGroups& g) {
  const CivilDate date = SplitDate(g[1]);
  const std::string clock = ClockDigits(g[2]);
  const std::int64_t nsec = Nanos(g[3]);
  bool has_zone = false;
  int offset = 0;
  if (rt::error err = ZoneOffset(g[4], g[5], g[6], &has_zone, &offset)) return {Time(), err};
  // Also catches dates SplitDate could not read, since Atoi and MonthOfName give 0 for text they
  // do not know.
  if (date.month <= 0 || date.day <= 0) {
    return {Time(), yerror::NewCodef(ycode::CodeInvalidParameter, "invalid time string \"%s\"", text)};
  }
  const std::int64_t hour = Atoi(clock.substr(0, 2)), minute = Atoi(clock.substr(2, 2)),
                     second = Atoi(clock.substr(4, 2));
  // Without a zone the fields are taken as local wall-clock time.
  if (!has_zone) {
    return {Time(StdTime::Date(date.year, date.month, date.day, hour, minute, second, nsec, LocalLocation())),
            nullptr};
  }
  // The instant the text denotes; shown in the local zone when the local
  // offset at that very instant is the text's offset.
  const StdTime utc = StdTime::Date(date.year, date.month, date.day, hour, minute, second, nsec, UTCLocation())
                          .Add(-static_cast<std::int64_t>(offset) * ytime::Second);
  // For "2023-03-03 10:00:00+08:00" the fields are first taken as UTC, then 28800 seconds are
  // subtracted, giving 02:00 UTC. The lookup uses that instant because a zone's offset can change
  // during the year.
  if (detail::LookupZone(LocalLocation(), utc.Unix()).offset == offset) return {Time(utc.Local()), nullptr};
  // The result is then in UTC; the offset of the text is not kept in it.
  return {Time(utc), nullptr};
}

bool AllDigits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

Time NewFromTimeStamp(std::int64_t timestamp) {
  // Zero gives the default Time, not the Unix epoch.
  if (timestamp == 0) return Time();
  // Larger values are multiplied by ten up to at least 10^18 and taken as nanoseconds, so
  // 1700000000 and 1700000000000 give the same instant. Values up to the limit, negative ones
  // included, are seconds.
  if (timestamp > 1000000000) {
    // The last multiplication can pass the 64-bit range: 9500000000 grows to 9.5 * 10^18, which is
    // then cut to the largest 64-bit value.
    __int128 nanos = timestamp;
    while (nanos < 1000000000000000000) nanos *= 10;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    return Time(Unix(0, nanos > kMax ? kMax : static_cast<std::int64_t>(nanos)));
  }
  return Time(Unix(timestamp, 0));
}

// The forms are tried in a fixed order: digits alone as a timestamp, a year-first date, a
// day-first date, then a bare time. Empty text gives a default Time without an error.
rt::Result<Time> StrToTime(std::string_view text) {
  if (text.empty()) return {Time(), nullptr};
  if (AllDigits(text)) {
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // std::from_chars leaves v unchanged on overflow, so the error code has to be tested as well
    // as the value.
    if (ec != std::errc() || v > kMax) v = kMax;
    return {NewFromTimeStamp(static_cast<std::int64_t>(v)), nullptr};
  }
  DateGroups g;
  if (detail::MatchYearFirst(text, g)) return FromDateMatch(text, g);
  const Patterns& p = DatePatterns();
  const re2::StringPiece input(text.data(), text.size());
  std::array<re2::StringPiece, kDateGroups + 1> day_first;
  if (p.day_first.Match(input, 0, input.size(), RE2::UNANCHORED, day_first.data(), day_first.size())) {
    // Entry 0 is the whole match. The groups are views into text and hold no copy of it.
    for (int i = 0; i <= kDateGroups; ++i) g[i] = std::string_view(day_first[i].data(), day_first[i].size());
    return FromDateMatch(text, g);
  }
  std::array<re2::StringPiece, 5> c;
  if (p.time_only.Match(input, 0, input.size(), RE2::UNANCHORED, c.data(), c.size())) {
    // A bare time is placed on January 1 of year 0 in the local zone.
    return {Time(StdTime::Date(0, 1, 1, Atoi(c[1]), Atoi(c[2]), Atoi(c[3]), Nanos(c[4]), LocalLocation())),
            nullptr};
  }
  return {Time(), yerror::NewCodef(ycode::CodeInvalidParameter, "unsupported time converting for string \"%s\"", text)};
}

rt::Result<Time> StrToTime(std::string_view text, std::string_view format) {
  return StrToTimeFormat(text, format);
}

rt::Result<Time> StrToTimeFormat(std::string_view text, std::string_view format) {
  return StrToTimeLayout(text, FormatToLayout(format));
}

rt::Result<Time> StrToTimeLayout(std::string_view text, std::string_view layout) {
  // The local zone serves both for text without a zone and for resolving an offset or abbreviation
  // in it.
  auto [t, err] = ParseInLocation(layout, text, LocalLocation());
  if (err) {
    return {Time(), yerror::WrapCodef(ycode::CodeInvalidParameter, err,
                                      "time.ParseInLocation failed for layout \"%s\" and value \"%s\"", layout, text)};
  }
  return {Time(t), nullptr};
}

// Takes a plain integer, used directly as the Duration's count, or a duration text that may begin
// with a number of days.
rt::Result<Duration> ParseDuration(std::string_view text) {
  static const RE2* const with_days = new RE2(R"(^([\-\d]+)[dD](.*)$)");
  if (utils::IsNumeric(text)) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Text that passes IsNumeric can still be too large or not be read to its end; the two cases
    // get different messages.
    if (ec != std::errc() || end != text.data() + text.size()) {
      const char* why = ec == std::errc::result_out_of_range ? "value out of range" : "invalid syntax";
      const rt::error cause = rt::NewError("strconv.ParseInt: parsing " + rt::Quote(text) + ": " + why);
      return {Duration(0), yerror::WrapCodef(ycode::CodeInvalidParameter, cause,
                                             "strconv.ParseInt failed for string \"%s\"", text)};
    }
    return {Duration(v), nullptr};
  }
  std::string days, rest;
  std::string spans(text);
  if (RE2::FullMatch(re2::StringPiece(text.data(), text.size()), *with_days, &days, &rest)) {
    std::int64_t count = 0;
    const auto [end, ec] = std::from_chars(days.data(), days.data() + days.size(), count);
    // The pattern allows a minus anywhere among the digits, so "1-2d" matches but is stopped here.
    if (ec != std::errc() || end != days.data() + days.size()) {
      const rt::error cause = rt::NewError("strconv.ParseInt: parsing " + rt::Quote(days) + ": invalid syntax");
      return {Duration(0), yerror::WrapCodef(ycode::CodeInvalidParameter, cause,
                                             "strconv.ParseInt failed for string \"%s\"", days)};
    }
    // The product wraps around on overflow, as Go's integers do.
    const auto hours = static_cast<std::int64_t>(static_cast<std::uint64_t>(count) * 24);
    // Days become hours in front of the rest: "1d12h" turns into "24h12h".
    spans = std::to_string(hours) + "h" + rest;
  }
  auto [d, err] = ParseStdDuration(spans);
  if (err) {
    // The message quotes the text after days were turned into hours, which can differ from the
    // input.
    return {Duration(0), yerror::WrapCodef(ycode::CodeInvalidParameter, err,
                                           "time.ParseDuration failed for string \"%s\"", spans)};
  }
  return {d, nullptr};
}

}  // namespace ytime
