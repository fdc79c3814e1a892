/*
 * Turns instants into calendar fields, text and JSON, and back. An instant is a count of seconds
 * since year 1 plus 0 to 999999999 nanoseconds; comparison and arithmetic use that pair alone,
 * while calendar reads pass Unix() and the location to LookupZone. Date and Unix go the other way
 * and bring nanoseconds into range before they construct a value, which the other methods rely on.
 */
#include <chrono>
#include <limits>

#include "os/ytime/std_time.h"
#include "os/ytime/text_parts.h"
#include "os/ytime/zone.h"

namespace ytime {

namespace {

constexpr std::int64_t kNanosPerSecond = 1000000000;

// Division in C++ drops toward zero, so a remainder with differing signs takes one more step down:
// -1 by 1000000000 gives -1, not 0. The callers then get a remainder that is never negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Go's weekday (Sunday 0) of a cctz civil day.
int WeekdayOf(const cctz::civil_day& day) {
  return (static_cast<int>(cctz::get_weekday(day)) + 1) % 7;  // cctz counts from Monday
}

// Seconds since year 1 are above 6e10 for present dates; times 1e9 that exceeds 64 bits, hence the
// 128-bit product.
__int128 TotalNanos(std::int64_t sec, std::int32_t nsec) {
  return static_cast<__int128>(sec) * kNanosPerSecond + nsec;
}

}  // namespace

std::string Month::String() const {
  if (v >= 1 && v <= 12) return std::string(detail::kMonthNames[v - 1]);
  return "%!Month(" + std::to_string(v.v) + ")";
}

std::string Weekday::String() const {
  if (v >= 0 && v <= 6) return std::string(detail::kDayNames[v]);
  return "%!Weekday(" + std::to_string(v.v) + ")";
}

StdTime StdTime::Now() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // The whole count goes in as nanoseconds and Unix splits it. The qualifier is needed because a
  // plain Unix would name the member function here.
  return ytime::Unix(0, ns);
}

StdTime Unix(std::int64_t sec, std::int64_t nsec) {
  // Seconds take the carry first, while nsec still holds its original value. Unix(0, -1) becomes
  // second -1 with 999999999 nanoseconds.
  sec += FloorDiv(nsec, kNanosPerSecond);
  nsec -= FloorDiv(nsec, kNanosPerSecond) * kNanosPerSecond;
  return StdTime(sec + StdTime::kUnixToInternal, static_cast<std::int32_t>(nsec), LocalLocation());
}

StdTime StdTime::Date(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                      std::int64_t minute, std::int64_t second, std::int64_t nsec, ytime::Location loc) {
  second += FloorDiv(nsec, kNanosPerSecond);
  nsec -= FloorDiv(nsec, kNanosPerSecond) * kNanosPerSecond;
  // The civil_second constructor normalizes fields, so month 13 of 2024 becomes January 2025. The
  // nanosecond carry comes before it so that an extra second can roll over too.
  const cctz::civil_second civil(year, month, day, hour, minute, second);
  const std::int64_t unix = detail::UnixOfCivil(loc, civil);
  return StdTime(unix + kUnixToInternal, static_cast<std::int32_t>(nsec), loc);
}

Fields StdTime::Civil() const {
  // One lookup supplies the clock, offset, DST flag and abbreviation, so they agree with each
  // other.
  const detail::ZoneAt z = detail::LookupZone(loc_, Unix());
  const cctz::civil_day day(z.civil);
  return Fields{static_cast<int>(z.civil.year()),
                z.civil.month(),
                z.civil.day(),
                z.civil.hour(),
                z.civil.minute(),
                z.civil.second(),
                nsec_,
                WeekdayOf(day),
                cctz::get_yearday(day),
                z.offset,
                z.dst,
                z.abbr};
}

CivilDate StdTime::Date() const {
  const cctz::civil_second c = detail::LookupZone(loc_, Unix()).civil;
  return CivilDate{static_cast<int>(c.year()), c.month(), c.day()};
}

CivilClock StdTime::Clock() const {
  const cctz::civil_second c = detail::LookupZone(loc_, Unix()).civil;
  return CivilClock{c.hour(), c.minute(), c.second()};
}

Weekday StdTime::Weekday() const {
  return rt::Int(WeekdayOf(cctz::civil_day(detail::LookupZone(loc_, Unix()).civil)));
}

rt::Int StdTime::YearDay() const { return cctz::get_yearday(cctz::civil_day(detail::LookupZone(loc_, Unix()).civil)); }

ISOWeekOf StdTime::ISOWeek() const {
  // The week belongs to the year of its Thursday.
  const cctz::civil_day day(detail::LookupZone(loc_, Unix()).civil);
  // Days since Monday: Sunday 0 becomes 6. For Friday 1 January 2021 this is 4, the Thursday is 31
  // December 2020, day 366, and the result is week 53 of 2020.
  const int monday_based = (WeekdayOf(day) + 6) % 7;
  const cctz::civil_day thursday = day - monday_based + 3;
  return ISOWeekOf{static_cast<int>(thursday.year()), (cctz::get_yearday(thursday) - 1) / 7 + 1};
}

ZoneName StdTime::Zone() const {
  const detail::ZoneAt z = detail::LookupZone(loc_, Unix());
  return ZoneName{z.abbr, z.offset};
}

bool StdTime::IsDST() const { return detail::LookupZone(loc_, Unix()).dst; }

StdTime StdTime::In(ytime::Location loc) const { return StdTime(sec_, nsec_, loc); }

// Since nsec_ is never negative, this rounds down even before 1970: half a millisecond before the
// epoch is -1000 + 999 = -1.
std::int64_t StdTime::UnixMilli() const { return Unix() * 1000 + nsec_ / 1000000; }
std::int64_t StdTime::UnixMicro() const { return Unix() * 1000000 + nsec_ / 1000; }
std::int64_t StdTime::UnixNano() const { return static_cast<std::int64_t>(TotalNanos(Unix(), nsec_)); }

Duration StdTime::Sub(const StdTime& o) const {
  // The exact difference is compared with the limits before it is narrowed, so distant instants
  // clamp instead of wrapping.
  const __int128 d = TotalNanos(sec_, nsec_) - TotalNanos(o.sec_, o.nsec_);
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  if (d > kMax) return Duration(kMax);
  if (d < kMin) return Duration(kMin);
  return Duration(static_cast<std::int64_t>(d));
}

StdTime StdTime::Add(Duration span) const {
  const std::int64_t d = span;
  std::int64_t sec = sec_ + d / kNanosPerSecond;
  // The remainder has the sign of d and stays under one second, so the sum lies between -999999999
  // and 1999999998 and a single carry either way is enough.
  std::int64_t nsec = nsec_ + d % kNanosPerSecond;
  if (nsec >= kNanosPerSecond) {
    ++sec;
    nsec -= kNanosPerSecond;
  } else if (nsec < 0) {
    --sec;
    nsec += kNanosPerSecond;
  }
  return StdTime(sec, static_cast<std::int32_t>(nsec), loc_);
}

StdTime StdTime::AddDate(rt::Int years, rt::Int months, rt::Int days) const {
  const cctz::civil_second c = detail::LookupZone(loc_, Unix()).civil;
  // Works on the wall clock, so a day across a DST change need not last 24 hours. Date rolls over
  // what does not fit: 31 January 2023 plus one month is 3 March.
  return Date(c.year() + years, c.month() + months, c.day() + days, c.hour(), c.minute(), c.second(), nsec_, loc_);
}

StdTime StdTime::Truncate(Duration span) const {
  const std::int64_t d = span;
  if (d <= 0) return *this;
  // Multiples count from year 1 in UTC, not from local midnight. Before year 1 the remainder is
  // negative; adding d brings it into 0 to d - 1, so the result never lies after the instant.
  __int128 r = TotalNanos(sec_, nsec_) % d;
  if (r < 0) r += d;
  return Add(-static_cast<std::int64_t>(r));
}

StdTime StdTime::Round(Duration span) const {
  const std::int64_t d = span;
  if (d <= 0) return *this;
  __int128 r = TotalNanos(sec_, nsec_) % d;
  if (r < 0) r += d;
  // The sum is 128 bits wide and cannot overflow. A tie goes up: with d = 10 and r = 5 the instant
  // moves forward by 5.
  if (r + r < d) return Add(-static_cast<std::int64_t>(r));
  return Add(d - static_cast<std::int64_t>(r));
}

std::string StdTime::String() const { return Format("2006-01-02 15:04:05.999999999 -0700 MST"); }

namespace {
constexpr std::string_view kRFC3339Nano = "2006-01-02T15:04:05.999999999Z07:00";
constexpr std::string_view kRFC3339 = "2006-01-02T15:04:05Z07:00";
}  // namespace

rt::Result<rt::Bytes> StdTime::MarshalText() const {
  std::string s;
  AppendFormat(s, kRFC3339Nano);
  return {rt::Bytes(s.begin(), s.end()), nullptr};
}

rt::Result<rt::Bytes> StdTime::MarshalJSON() const {
  std::string s = "\"";
  AppendFormat(s, kRFC3339Nano);
  s += '"';
  return {rt::Bytes(s.begin(), s.end()), nullptr};
}

rt::error StdTime::UnmarshalText(const rt::Bytes& text) {
  auto [t, err] = Parse(kRFC3339, std::string_view(reinterpret_cast<const char*>(text.data()), text.Len()));
  if (!err) *this = t;
  return err;
}

rt::error StdTime::UnmarshalJSON(const rt::Bytes& data) {
  const std::string_view s(reinterpret_cast<const char*>(data.data()), data.Len());
  // A JSON null succeeds and leaves the receiver as it was.
  if (s == "null") return nullptr;
  // The length test matters for a lone quote, which would otherwise pass as both the opening and
  // the closing one.
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
    return rt::NewError("Time.UnmarshalJSON: input is not a JSON string");
  }
  auto [t, err] = Parse(kRFC3339, s.substr(1, s.size() - 2));
  if (!err) *this = t;
  return err;
}

namespace detail {

void DescribeStdTime(rt::Type& t) {
  t.kind = rt::Kind::Struct;
  t.pkg_path = "time";
  t.type_name = "Time";
  t.name = "time.Time";
  t.equal = [](const void* a, const void* b) {
    return *static_cast<const StdTime*>(a) == *static_cast<const StdTime*>(b);
  };
  t.hash = [](const void* p) {
    const auto* v = static_cast<const StdTime*>(p);
    // Mixes in the zone because equality compares it as well. Values that compare equal must keep
    // hashing alike, so change both functions together.
    return std::hash<std::int64_t>()(v->UnixNano()) ^ std::hash<const void*>()(v->Location().zone());
  };
  t.ptr_to_fn = &rt::TypeOf<rt::Ptr<StdTime>>;
  rt::detail::FillHooks<StdTime, rt::detail::ValueRecv<StdTime>>(t.hooks);
  rt::detail::FillMethodSet<StdTime>(t);
}

}  // namespace detail

}  // namespace ytime
