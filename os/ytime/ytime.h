// The framework's time type and its date-format letters.
//
//   auto [t, err] = ytime::StrToTime("2023-03-03 09:05:07.045+08:00");
//   if (err) return err;
//   t.Format("Y-m-d H:i:s.u");              // "2023-03-03 09:05:07.045" (local zone +08:00)
//   t.Layout("Jan _2 15:04 MST");            // by Go's layout language
//   ytime::Time end = t.EndOfMonth();        // 2023-03-31 23:59:59
//   auto [d, derr] = ytime::ParseDuration("1d12h");  // 36 hours
//   ytime::NewFromTimeStamp(1677805507045).Millisecond();  // 45
//
// Time is Go's time.Time (StdTime) with more: printing and parsing by
// single-letter formats ("Y-m-d H:i:s"; a backslash makes the next character
// literal), reading date and time text of many shapes without a format and
// integer timestamps by their magnitude, durations with a day unit, periods,
// and the text, JSON and SQL forms. A nil Time is a null rt::Ptr<Time>.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/rt/rt.h"
#include "os/ytime/std_time.h"

namespace ytime {

// The methods that fit a fixed signature, its own and those of the
// platform value that it does not replace, are in its method table.
class Time : public StdTime {
 public:
  static ::rt::DeclCount<0> yx_method_count(::rt::DeclRank<0>);

  Time() = default;
  explicit Time(const StdTime& t) : StdTime(t) {}

  // The held platform value.
  const StdTime& time() const { return *this; }

  // ---- fields; the platform value's, and these in place of its own ----
  YX_METHOD(Year);
  YX_METHOD(Day);
  YX_METHOD(Hour);
  YX_METHOD(Minute);
  YX_METHOD(Weekday);
  YX_METHOD(YearDay);
  YX_METHOD(IsDST);
  rt::Int Month() const { return StdTime::Month().v; }
  YX_METHOD(Month);
  rt::Int Second() const { return StdTime::Second(); }
  YX_METHOD(Second);
  rt::Int Millisecond() const { return StdTime::Nanosecond() / 1000000; }
  YX_METHOD(Millisecond);
  rt::Int Microsecond() const { return StdTime::Nanosecond() / 1000; }
  YX_METHOD(Microsecond);
  rt::Int Nanosecond() const { return StdTime::Nanosecond(); }
  YX_METHOD(Nanosecond);

  // ---- text ----
  // By the date-format letters.
  std::string Format(const std::string& format) const;
  YX_METHOD(Format);
  void AppendFormat(std::string& out, std::string_view format) const;
  // By Go's layout language ("2006-01-02 15:04:05").
  std::string Layout(const std::string& layout) const { return StdTime::Format(layout); }
  YX_METHOD(Layout);
  // "" for the zero Time; "Y-m-d H:i:s", or "H:i:s" in year 0.
  std::string String() const;
  YX_METHOD(String);
  std::string ISO8601() const { return Format("c"); }
  YX_METHOD(ISO8601);
  std::string RFC822() const { return Format("r"); }
  YX_METHOD(RFC822);
  // Printed, then read back by StrToTime: nil when that fails.
  rt::Ptr<Time> FormatNew(const std::string& format) const;
  YX_METHOD(FormatNew);
  rt::Ptr<Time> LayoutNew(const std::string& layout) const;
  YX_METHOD(LayoutNew);
  // The same, stored into this Time (left unchanged when the text does not
  // read back).
  Time& FormatTo(std::string_view format);
  Time& LayoutTo(std::string_view layout);

  // ---- timestamps: Unix nanoseconds divided, truncated toward zero ----
  YX_METHOD(Unix);
  YX_METHOD(UnixMilli);
  YX_METHOD(UnixMicro);
  YX_METHOD(UnixNano);
  std::int64_t Timestamp() const { return UnixNano() / ytime::Second; }
  YX_METHOD(Timestamp);
  std::int64_t TimestampMilli() const { return UnixNano() / ytime::Millisecond; }
  YX_METHOD(TimestampMilli);
  std::int64_t TimestampMicro() const { return UnixNano() / ytime::Microsecond; }
  YX_METHOD(TimestampMicro);
  std::int64_t TimestampNano() const { return UnixNano(); }
  YX_METHOD(TimestampNano);
  std::string TimestampStr() const { return std::to_string(Timestamp()); }
  YX_METHOD(TimestampStr);
  std::string TimestampMilliStr() const { return std::to_string(TimestampMilli()); }
  YX_METHOD(TimestampMilliStr);
  std::string TimestampMicroStr() const { return std::to_string(TimestampMicro()); }
  YX_METHOD(TimestampMicroStr);
  std::string TimestampNanoStr() const { return std::to_string(TimestampNano()); }
  YX_METHOD(TimestampNanoStr);

  // ---- calendar ----
  YX_METHOD(IsZero);
  bool IsLeapYear() const;
  YX_METHOD(IsLeapYear);
  rt::Int DayOfYear() const;  // 0 for 1 January
  YX_METHOD(DayOfYear);
  rt::Int DaysInMonth() const;
  YX_METHOD(DaysInMonth);
  rt::Int WeeksOfYear() const { return ISOWeek().week; }
  YX_METHOD(WeeksOfYear);

  // ---- arithmetic: new Times, the receiver unchanged ----
  Time Clone() const { return *this; }
  YX_METHOD(Clone);
  Time Add(Duration d) const { return Time(StdTime::Add(d)); }
  YX_METHOD(Add);
  Time AddDate(rt::Int years, rt::Int months, rt::Int days) const {
    return Time(StdTime::AddDate(years, months, days));
  }
  YX_METHOD(AddDate);
  Time Round(Duration d) const { return Time(StdTime::Round(d)); }
  YX_METHOD(Round);
  Time Truncate(Duration d) const { return Time(StdTime::Truncate(d)); }
  YX_METHOD(Truncate);
  // Adds a span in Go's duration syntax (no day unit).
  rt::Result<Time> AddStr(const std::string& duration) const;
  YX_METHOD(AddStr);

  // ---- periods, in the receiver's location; weeks begin on Sunday ----
  Time StartOfMinute() const;
  YX_METHOD(StartOfMinute);
  Time StartOfHour() const;
  YX_METHOD(StartOfHour);
  Time StartOfDay() const;
  YX_METHOD(StartOfDay);
  Time StartOfWeek() const;
  YX_METHOD(StartOfWeek);
  Time StartOfMonth() const;
  YX_METHOD(StartOfMonth);
  Time StartOfQuarter() const;
  YX_METHOD(StartOfQuarter);
  Time StartOfHalf() const;
  YX_METHOD(StartOfHalf);
  Time StartOfYear() const;
  YX_METHOD(StartOfYear);
  // The last second of the period, or its last nanosecond.
  Time EndOfMinute(bool withNanoPrecision = false) const;
  YX_METHOD(EndOfMinute);
  Time EndOfHour(bool withNanoPrecision = false) const;
  YX_METHOD(EndOfHour);
  Time EndOfDay(bool withNanoPrecision = false) const;
  YX_METHOD(EndOfDay);
  Time EndOfWeek(bool withNanoPrecision = false) const;
  YX_METHOD(EndOfWeek);
  Time EndOfMonth(bool withNanoPrecision = false) const;
  YX_METHOD(EndOfMonth);
  Time EndOfQuarter(bool withNanoPrecision = false) const;
  YX_METHOD(EndOfQuarter);
  Time EndOfHalf(bool withNanoPrecision = false) const;
  YX_METHOD(EndOfHalf);
  Time EndOfYear(bool withNanoPrecision = false) const;
  YX_METHOD(EndOfYear);

  // ---- zones: the same instant shown elsewhere ----
  Time UTC() const { return Time(StdTime::UTC()); }
  YX_METHOD(UTC);
  Time Local() const { return Time(StdTime::Local()); }
  YX_METHOD(Local);
  Time ToLocation(ytime::Location loc) const { return Time(In(loc)); }
  // By IANA zone name, through the zone cache.
  rt::Result<Time> ToZone(const std::string& name) const;
  YX_METHOD(ToZone);

  // ---- encodings ----
  // String in double quotes.
  rt::Result<rt::Bytes> MarshalJSON() const;
  YX_METHOD(MarshalJSON);
  YX_METHOD(MarshalText);
  // Empty input stores the zero Time; otherwise the text without its
  // surrounding double quotes, read by StrToTime.
  rt::error UnmarshalJSON(const rt::Bytes& data);
  YX_METHOD(UnmarshalJSON);
  rt::error UnmarshalText(const rt::Bytes& text);
  YX_METHOD(UnmarshalText);
  // Stores what New makes of the value (the zero Time when nothing).
  rt::error UnmarshalValue(const rt::Any& value);
  // SQL: a NULL or unreadable value stores the zero Time.
  rt::error Scan(const rt::Any& value);
  YX_METHOD(Scan);
  // SQL: nothing for the zero Time, else the platform value.
  rt::Any Value() const;
  // A pointer to a copy (Go's pointer-receiver method).
  rt::Any DeepCopy();
  YX_METHOD(DeepCopy);
  // Validation does not descend into times.
  void NoValidation() const {}
  YX_METHOD(NoValidation);
};

// ---- nil-tolerant comparisons ----
// Both nil, or the same instant.
bool Equal(const rt::Ptr<Time>& a, const rt::Ptr<Time>& b);
// False when a is nil, true when only b is.
bool After(const rt::Ptr<Time>& a, const rt::Ptr<Time>& b);
// a - b, 0 when either is nil.
Duration Sub(const rt::Ptr<Time>& a, const rt::Ptr<Time>& b);

// ---- package functions ----
std::int64_t Timestamp();
std::int64_t TimestampMilli();
std::string TimestampStr();
std::string TimestampNanoStr();

// The current moment in the local zone.
Time Now();
inline Time NewFromTime(const StdTime& t) { return Time(t); }

// The zero Time without a value. Text or bytes: StrToTime, or with a
// second value that is text or bytes StrToTimeFormat (nil when that
// fails). A StdTime or Time (or a pointer to a StdTime): a copy; a pointer
// to a Time: that very pointer. Go's int or int64: NewFromTimeStamp.
// Anything else: the zero Time.
rt::Ptr<Time> New();
rt::Ptr<Time> New(const rt::Any& value);
rt::Ptr<Time> New(const rt::Any& value, const rt::Any& format);
rt::Ptr<Time> NewFromStr(std::string_view text);
rt::Ptr<Time> NewFromStrFormat(std::string_view text, std::string_view format);

// A timestamp read by its magnitude, in the local zone: 0 is the zero Time;
// above 1000000000 it is scaled by tens to 19 digits and read as
// nanoseconds (10 digits: seconds, 13: milliseconds, 16: microseconds);
// anything else is seconds.
Time NewFromTimeStamp(std::int64_t timestamp);

// Date and time text of many shapes: "2023-03-03 09:05:07.045+08:00",
// "2023/3/3", "03-Mar-2023 09:05", "09:05:07", a timestamp of digits. Empty
// text is the zero Time.
rt::Result<Time> StrToTime(std::string_view text);
rt::Result<Time> StrToTime(std::string_view text, std::string_view format);
// By a letter format.
rt::Result<Time> StrToTimeFormat(std::string_view text, std::string_view format);
// By Go's layout language; text without zone information is local time.
rt::Result<Time> StrToTimeLayout(std::string_view text, std::string_view layout);
// The layout a letter format reads as.
std::string FormatToLayout(std::string_view format);

// A span: a numeric text counts nanoseconds, "2d3h" starts with days,
// anything else is Go's duration syntax.
rt::Result<Duration> ParseDuration(std::string_view text);

namespace detail {
void DescribeTime(rt::Type& t);
}

}  // namespace ytime

template <>
struct rt::detail::Describe<ytime::Time> {
  static void Fill(rt::Type& t) { ytime::detail::DescribeTime(t); }
};
