// The framework's time type and its date-format letters.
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

class Time : public StdTime {
 public:
  Time() = default;
  explicit Time(const StdTime& t) : StdTime(t) {}

  // The held platform value.
  const StdTime& time() const { return *this; }

  int Month() const { return StdTime::Month(); }
  int Second() const { return StdTime::Second(); }
  int Millisecond() const { return StdTime::Nanosecond() / 1000000; }
  int Microsecond() const { return StdTime::Nanosecond() / 1000; }
  int Nanosecond() const { return StdTime::Nanosecond(); }

  // ---- text ----
  // By the date-format letters.
  std::string Format(std::string_view format) const;
  void AppendFormat(std::string& out, std::string_view format) const;
  // By Go's layout language ("2006-01-02 15:04:05").
  std::string Layout(std::string_view layout) const { return StdTime::Format(layout); }
  // "" for the zero Time; "Y-m-d H:i:s", or "H:i:s" in year 0.
  std::string String() const;
  std::string ISO8601() const { return Format("c"); }
  std::string RFC822() const { return Format("r"); }
  // Printed, then read back by StrToTime: nil when that fails.
  rt::Ptr<Time> FormatNew(std::string_view format) const;
  rt::Ptr<Time> LayoutNew(std::string_view layout) const;
  // The same, stored into this Time (left unchanged when the text does not
  // read back).
  Time& FormatTo(std::string_view format);
  Time& LayoutTo(std::string_view layout);

  // ---- timestamps: Unix nanoseconds divided, truncated toward zero ----
  std::int64_t Timestamp() const { return UnixNano() / ytime::Second; }
  std::int64_t TimestampMilli() const { return UnixNano() / ytime::Millisecond; }
  std::int64_t TimestampMicro() const { return UnixNano() / ytime::Microsecond; }
  std::int64_t TimestampNano() const { return UnixNano(); }
  std::string TimestampStr() const { return std::to_string(Timestamp()); }
  std::string TimestampMilliStr() const { return std::to_string(TimestampMilli()); }
  std::string TimestampMicroStr() const { return std::to_string(TimestampMicro()); }
  std::string TimestampNanoStr() const { return std::to_string(TimestampNano()); }

  // ---- calendar ----
  bool IsLeapYear() const;
  int DayOfYear() const;  // 0 for 1 January
  int DaysInMonth() const;
  int WeeksOfYear() const { return ISOWeek().week; }

  // ---- arithmetic: new Times, the receiver unchanged ----
  Time Clone() const { return *this; }
  Time Add(std::int64_t d) const { return Time(StdTime::Add(d)); }
  Time AddDate(int years, int months, int days) const { return Time(StdTime::AddDate(years, months, days)); }
  Time Round(std::int64_t d) const { return Time(StdTime::Round(d)); }
  Time Truncate(std::int64_t d) const { return Time(StdTime::Truncate(d)); }
  // Adds a span in Go's duration syntax (no day unit).
  rt::Result<Time> AddStr(std::string_view duration) const;

  // ---- periods, in the receiver's location; weeks begin on Sunday ----
  Time StartOfMinute() const;
  Time StartOfHour() const;
  Time StartOfDay() const;
  Time StartOfWeek() const;
  Time StartOfMonth() const;
  Time StartOfQuarter() const;
  Time StartOfHalf() const;
  Time StartOfYear() const;
  // The last second of the period, or its last nanosecond.
  Time EndOfMinute(bool withNanoPrecision = false) const;
  Time EndOfHour(bool withNanoPrecision = false) const;
  Time EndOfDay(bool withNanoPrecision = false) const;
  Time EndOfWeek(bool withNanoPrecision = false) const;
  Time EndOfMonth(bool withNanoPrecision = false) const;
  Time EndOfQuarter(bool withNanoPrecision = false) const;
  Time EndOfHalf(bool withNanoPrecision = false) const;
  Time EndOfYear(bool withNanoPrecision = false) const;

  // ---- zones: the same instant shown elsewhere ----
  Time UTC() const { return Time(StdTime::UTC()); }
  Time Local() const { return Time(StdTime::Local()); }
  Time ToLocation(ytime::Location loc) const { return Time(In(loc)); }
  // By IANA zone name, through the zone cache.
  rt::Result<Time> ToZone(std::string_view name) const;

  // ---- encodings ----
  // String in double quotes.
  rt::Result<rt::Bytes> MarshalJSON() const;
  // Empty input stores the zero Time; otherwise the text without its
  // surrounding double quotes, read by StrToTime.
  rt::error UnmarshalJSON(const rt::Bytes& data);
  rt::error UnmarshalText(const rt::Bytes& text);
  // Stores what New makes of the value (the zero Time when nothing).
  rt::error UnmarshalValue(const rt::Any& value);
  // SQL: a NULL or unreadable value stores the zero Time.
  rt::error Scan(const rt::Any& value);
  // SQL: nothing for the zero Time, else the platform value.
  rt::Any Value() const;
  // A pointer to a copy (Go's pointer-receiver method).
  rt::Any DeepCopy();
  // Validation does not descend into times.
  void NoValidation() const {}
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
