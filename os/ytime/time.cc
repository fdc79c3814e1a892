/*
 * Adds to StdTime the framework's own text forms, period edges, encodings and conversions from
 * values of mixed types. Text is read through StrToTime or StrToTimeFormat; the New functions and
 * the reformatting methods turn a failed read into a null pointer, while the JSON and text
 * decoders return an error. Scan and UnmarshalValue build on New and store the zero Time when it
 * yields null. Most period ends are found by stepping from the period's start to the next one and
 * then back by a second or a nanosecond.
 */
#include <chrono>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "os/ytime/text_parts.h"
#include "os/ytime/ytime.h"

namespace ytime {

namespace {

std::string_view AsText(const rt::Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.Len()}; }

// Whatever the printed text leaves out is lost here: a time printed as a date alone does not get
// its clock back.
rt::Ptr<Time> ReadBack(const std::string& text) {
  auto [t, err] = StrToTime(text);
  if (err) return nullptr;
  return rt::New<Time>(t);
}

// The text of a value holding text or bytes.
const std::string* TextOf(const rt::Any& v, std::string* buffer) {
  // The result is either the string held by v or *buffer, so both must outlive its use. Null means
  // that v holds neither text nor bytes.
  if (const auto* s = v.As<std::string>()) return s;
  if (const auto* b = v.As<rt::Bytes>()) {
    *buffer = std::string(AsText(*b));
    return buffer;
  }
  return nullptr;
}

}  // namespace

std::string Time::String() const {
  // The zero test comes first, as the zero Time lies in year 1 and would otherwise print as a full
  // date. Year 0 prints its clock alone.
  if (IsZero()) return "";
  return Format(Year() != 0 ? "Y-m-d H:i:s" : "H:i:s");
}

rt::Ptr<Time> Time::FormatNew(const std::string& format) const { return ReadBack(Format(format)); }
rt::Ptr<Time> Time::LayoutNew(const std::string& layout) const { return ReadBack(Layout(layout)); }

Time& Time::FormatTo(std::string_view format) {
  // The new value is complete before the assignment, so a null result leaves this Time untouched.
  if (rt::Ptr<Time> t = FormatNew(std::string(format))) *this = *t;
  return *this;
}

Time& Time::LayoutTo(std::string_view layout) {
  if (rt::Ptr<Time> t = LayoutNew(std::string(layout))) *this = *t;
  return *this;
}

bool Time::IsLeapYear() const {
  const int y = Year();
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

rt::Int Time::DayOfYear() const {
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const CivilDate d = Date();
  // The leap day counts from March on. 1 March 2024 gives 1 + 59 + 1 - 1 = 60, one less than
  // YearDay.
  const int leap_day = IsLeapYear() && d.month > 2 ? 1 : 0;
  return d.day + kDaysBefore[d.month - 1] + leap_day - 1;
}

rt::Int Time::DaysInMonth() const {
  const CivilDate d = Date();
  return detail::DaysInMonth(d.month, d.year);
}

rt::Result<Time> Time::AddStr(const std::string& duration) const {
  auto [d, err] = ParseStdDuration(duration);
  // On failure the value is the zero Time, not the receiver, so check the error before using it.
  if (err) return {Time(), yerror::Wrapf(err, "time.ParseDuration failed for string \"%s\"", duration)};
  return {Add(d), nullptr};
}

// ---- periods ----

Time Time::StartOfMinute() const { return Truncate(ytime::Minute); }

Time Time::StartOfHour() const {
  const CivilDate d = Date();
  // Rebuilt from the wall clock because Truncate works in UTC: at +05:30, 10:10 is 04:40 UTC and
  // would be cut to 04:00 UTC, which is 09:30 local.
  return Time(StdTime::Date(d.year, d.month, d.day, Hour(), 0, 0, 0, Location()));
}

Time Time::StartOfDay() const {
  const CivilDate d = Date();
  return Time(StdTime::Date(d.year, d.month, d.day, 0, 0, 0, 0, Location()));
}

// Weekday is 0 on Sunday, so it equals the days to go back. Wednesday 1 March 2023 goes back 3
// days to 26 February, across the month's edge.
Time Time::StartOfWeek() const { return StartOfDay().AddDate(0, 0, -Weekday().v); }

Time Time::StartOfMonth() const {
  const CivilDate d = Date();
  return Time(StdTime::Date(d.year, d.month, 1, 0, 0, 0, 0, Location()));
}

// Steps back from the first of the month, a day that every month has; from 31 May, one month back
// would be 31 April and roll over to 1 May. August gives 7 % 3 = 1, hence July.
Time Time::StartOfQuarter() const { return StartOfMonth().AddDate(0, -((Month() - 1) % 3), 0); }

Time Time::StartOfHalf() const { return StartOfMonth().AddDate(0, -((Month() - 1) % 6), 0); }

Time Time::StartOfYear() const {
  return Time(StdTime::Date(Year(), 1, 1, 0, 0, 0, 0, Location()));
}

namespace {
// One second, or one nanosecond, before the next period begins.
Time LastMoment(const Time& next_start, bool withNanoPrecision) {
  return next_start.Add(withNanoPrecision ? -ytime::Nanosecond : -ytime::Second);
}
}  // namespace

// Minutes and hours are fixed spans and use Add; longer periods vary in length and use AddDate.
// For February 2024 the next start is 1 March, and one second less is 29 February 23:59:59.
Time Time::EndOfMinute(bool n) const { return LastMoment(StartOfMinute().Add(ytime::Minute), n); }
Time Time::EndOfHour(bool n) const { return LastMoment(StartOfHour().Add(ytime::Hour), n); }
Time Time::EndOfWeek(bool n) const { return LastMoment(StartOfWeek().AddDate(0, 0, 7), n); }
Time Time::EndOfMonth(bool n) const { return LastMoment(StartOfMonth().AddDate(0, 1, 0), n); }
Time Time::EndOfQuarter(bool n) const { return LastMoment(StartOfQuarter().AddDate(0, 3, 0), n); }
Time Time::EndOfHalf(bool n) const { return LastMoment(StartOfHalf().AddDate(0, 6, 0), n); }
Time Time::EndOfYear(bool n) const { return LastMoment(StartOfYear().AddDate(1, 0, 0), n); }

Time Time::EndOfDay(bool withNanoPrecision) const {
  const CivilDate d = Date();
  return Time(StdTime::Date(d.year, d.month, d.day, 23, 59, 59, withNanoPrecision ? 999999999 : 0, Location()));
}

rt::Result<Time> Time::ToZone(const std::string& name) const {
  auto [loc, err] = LoadLocation(name);
  if (err) return {Time(), yerror::Wrapf(err, "time.LoadLocation failed for name \"%s\"", name)};
  return {ToLocation(loc), nullptr};
}

// ---- encodings ----

rt::Result<rt::Bytes> Time::MarshalJSON() const {
  // String yields no character that JSON must escape. The zero Time becomes a pair of quotes, and
  // neither the fraction nor the offset is written.
  const std::string s = "\"" + String() + "\"";
  return {rt::Bytes(s.begin(), s.end()), nullptr};
}

rt::error Time::UnmarshalJSON(const rt::Bytes& data) {
  std::string_view s = AsText(data);
  if (s.empty()) {
    *this = Time();
    return nullptr;
  }
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  // A quoted empty string arrives here as empty text, which StrToTime reads as the zero Time.
  // Unquoted input takes the same path.
  auto [t, err] = StrToTime(s);
  if (err) return err;
  *this = t;
  return nullptr;
}

rt::error Time::UnmarshalText(const rt::Bytes& text) {
  auto [t, err] = StrToTime(AsText(text));
  if (err) return yerror::NewCodef(ycode::CodeInvalidParameter, "invalid time value: %s", AsText(text));
  *this = t;
  return nullptr;
}

rt::error Time::UnmarshalValue(const rt::Any& value) { return Scan(value); }

rt::error Time::Scan(const rt::Any& value) {
  // Null comes from unreadable text or from a null Time pointer held in the value. The result is
  // copied, because New may hand back the caller's own pointer.
  const rt::Ptr<Time> t = New(value);
  *this = t ? *t : Time();
  return nullptr;
}

rt::Any Time::Value() const {
  if (IsZero()) return rt::Any();
  // Hands out the StdTime part, so the receiving side meets the platform type and not this class.
  return rt::Any(time());
}

rt::Any Time::DeepCopy() { return rt::Any(rt::New<Time>(*this)); }

// ---- nil-tolerant comparisons ----

bool Equal(const rt::Ptr<Time>& a, const rt::Ptr<Time>& b) {
  if (!a || !b) return !a && !b;
  return a->Equal(*b);
}

bool After(const rt::Ptr<Time>& a, const rt::Ptr<Time>& b) {
  // Null ranks before any time. Testing a first makes two nulls give false.
  if (!a) return false;
  if (!b) return true;
  return a->After(*b);
}

Duration Sub(const rt::Ptr<Time>& a, const rt::Ptr<Time>& b) {
  if (!a || !b) return Duration(0);
  return a->StdTime::Sub(*b);
}

// ---- package functions ----

Time Now() { return Time(StdTime::Now()); }

std::int64_t Timestamp() { return StdTime::Now().Unix(); }
std::int64_t TimestampMilli() { return StdTime::Now().UnixMilli(); }
std::string TimestampStr() { return std::to_string(Timestamp()); }
std::string TimestampNanoStr() { return std::to_string(StdTime::Now().UnixNano()); }

rt::Ptr<Time> New() { return rt::New<Time>(); }

rt::Ptr<Time> New(const rt::Any& value) {
  std::string buffer;
  if (const std::string* text = TextOf(value, &buffer)) return NewFromStr(*text);
  if (const auto* t = value.As<Time>()) return rt::New<Time>(*t);
  // Shares the caller's object instead of copying it, so a change through one pointer shows in the
  // other. A null pointer stays null, whereas a null StdTime pointer on the later branch gives the
  // zero Time.
  if (const auto* p = value.As<rt::Ptr<Time>>()) return *p;
  if (const auto* t = value.As<StdTime>()) return rt::New<Time>(*t);
  if (const auto* p = value.As<rt::Ptr<StdTime>>()) return *p ? rt::New<Time>(**p) : rt::New<Time>();
  if (const auto* n = value.As<std::int64_t>()) return rt::New<Time>(NewFromTimeStamp(*n));
  if (const auto* n = value.As<rt::Int>()) return rt::New<Time>(NewFromTimeStamp(*n));
  return rt::New<Time>();
}

rt::Ptr<Time> New(const rt::Any& value, const rt::Any& format) {
  std::string text_buffer, format_buffer;
  const std::string* text = TextOf(value, &text_buffer);
  const std::string* layout = TextOf(format, &format_buffer);
  // Unless both are text or bytes, the format is ignored and the value alone decides.
  if (text && layout) return NewFromStrFormat(*text, *layout);
  return New(value);
}

rt::Ptr<Time> NewFromStr(std::string_view text) {
  auto [t, err] = StrToTime(text);
  if (err) return nullptr;
  return rt::New<Time>(t);
}

rt::Ptr<Time> NewFromStrFormat(std::string_view text, std::string_view format) {
  auto [t, err] = StrToTimeFormat(text, format);
  if (err) return nullptr;
  return rt::New<Time>(t);
}

namespace detail {

void DescribeTime(rt::Type& t) {
  t.kind = rt::Kind::Struct;
  t.pkg_path = "github.com/yondo/yx/os/ytime";
  t.type_name = "Time";
  t.name = "ytime.Time";
  t.equal = [](const void* a, const void* b) {
    return static_cast<const Time*>(a)->time() == static_cast<const Time*>(b)->time();
  };
  // Borrowing this hash works because Time adds no data, virtual functions or second base to
  // StdTime, so a pointer to one serves as a pointer to the other. It also matches the equality
  // above, which compares the StdTime parts.
  t.hash = rt::TypeOf<StdTime>()->hash;
  t.ptr_to_fn = &rt::TypeOf<rt::Ptr<Time>>;
  rt::detail::FillHooks<Time, rt::detail::ValueRecv<Time>>(t.hooks);
  rt::detail::FillMethodSet<Time>(t);
}

}  // namespace detail

}  // namespace ytime
