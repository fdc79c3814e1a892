// Go's time package as far as the framework needs it: StdTime (Go's
// time.Time), Location (*time.Location) and Duration (time.Duration), with
// Go's layout language ("2006-01-02 15:04:05.000 -07:00 MST") for printing
// and parsing. Zones come from the host's IANA database through cctz.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/rt/method.h"
#include "internal/rt/rt.h"

namespace ytime {

// Go's time.Duration: a span in nanoseconds.
struct Duration : rt::Named<std::int64_t> {
  YX_NAMED_TYPE("Duration", "time");
  // Go's form: "1h30m0s", "1.5s", "300ms", "0s".
  std::string String() const;
  YX_METHOD(String);
  // The span in a unit: whole ones, truncated toward zero, or as a fraction.
  std::int64_t Nanoseconds() const { return v; }
  YX_METHOD(Nanoseconds);
  std::int64_t Microseconds() const { return v / 1000; }
  YX_METHOD(Microseconds);
  std::int64_t Milliseconds() const { return v / 1000000; }
  YX_METHOD(Milliseconds);
  double Seconds() const;
  YX_METHOD(Seconds);
  double Minutes() const;
  YX_METHOD(Minutes);
  double Hours() const;
  YX_METHOD(Hours);
  // To a multiple of m (halves away from zero), saturating; m <= 0 leaves
  // the span as it is.
  Duration Round(Duration m) const;
  YX_METHOD(Round);
  // Toward zero to a multiple of m; m <= 0 leaves the span as it is.
  Duration Truncate(Duration m) const;
  YX_METHOD(Truncate);
  // The absolute value; the smallest span gives the largest.
  Duration Abs() const;
  YX_METHOD(Abs);
};

// Go's time.Month: January is 1.
struct Month : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Month", "time");
  // "January"; "%!Month(13)" out of range.
  std::string String() const;
  YX_METHOD(String);
};

// Go's time.Weekday: Sunday is 0.
struct Weekday : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Weekday", "time");
  // "Sunday"; "%!Weekday(7)" out of range.
  std::string String() const;
  YX_METHOD(String);
};

inline constexpr std::int64_t Nanosecond = 1;
inline constexpr std::int64_t Microsecond = 1000 * Nanosecond;
inline constexpr std::int64_t Millisecond = 1000 * Microsecond;
inline constexpr std::int64_t Second = 1000 * Millisecond;
inline constexpr std::int64_t Minute = 60 * Second;
inline constexpr std::int64_t Hour = 60 * Minute;

// Go's time.ParseDuration: a sign, then numbers with an optional fraction,
// each followed by one of the units ns, us (µs, μs), ms, s, m, h; "0" alone
// needs no unit. Errors carry Go's texts (`time: invalid duration "x"`).
rt::Result<Duration> ParseStdDuration(std::string_view text);

namespace detail {
struct Zone;
}

// Go's *time.Location: the rules of one zone. Locations live until the
// process ends, so a Location is a plain handle; the default one is UTC.
class Location {
 public:
  Location() = default;
  explicit Location(const detail::Zone* zone) : zone_(zone) {}
  // "UTC", "Local" or the zone's name ("Asia/Shanghai").
  const std::string& String() const;
  const detail::Zone* zone() const { return zone_; }
  friend bool operator==(Location a, Location b) { return a.zone_ == b.zone_; }

 private:
  const detail::Zone* zone_ = nullptr;
};

// UTC is the default Location.
inline Location UTCLocation() { return Location(); }
// The process's zone, read once from TZ (unset: /etc/localtime; empty or
// unknown: UTC).
Location LocalLocation();
// A zone always at offset seconds east of UTC, printed as name.
Location FixedZone(std::string_view name, int offset);
// Go's time.LoadLocation: "" and "UTC" are UTC, "Local" the local zone,
// anything else an IANA name; loaded zones are kept by name.
rt::Result<Location> LoadLocation(std::string_view name);

// Calendar fields of an instant in its location.
struct CivilDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;
};
struct CivilClock {
  int hour = 0;
  int minute = 0;
  int second = 0;
};
struct ZoneName {
  std::string name;  // the abbreviation ("CST"), empty for a fixed zone without one
  int offset = 0;    // seconds east of UTC
};
struct ISOWeekOf {
  int year = 0;
  int week = 0;
};

// Everything of an instant in its location at once, for printing.
struct Fields {
  int year, month, day, hour, minute, second;
  int nanosecond;
  int weekday;  // Sunday 0
  int yearday;  // 1 January is 1
  int offset;   // seconds east of UTC
  bool dst;
  const char* abbr;  // empty for a fixed zone without a name
};

// Go's time.Time: an instant to the nanosecond and the location it is
// shown in. The zero value is 1 January of year 1, 00:00:00 UTC. The
// methods of Go's time.Time that are here are in its method table, for
// callers that look them up by name.
class StdTime {
 public:
  static ::rt::DeclCount<0> yx_method_count(::rt::DeclRank<0>);

  StdTime() = default;

  static StdTime Now();
  // The instant of the given wall clock in loc; fields out of range roll
  // over into the next larger unit (30 February is 2 March).
  static StdTime Date(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                      std::int64_t minute, std::int64_t second, std::int64_t nsec, Location loc);

  Fields Civil() const;
  CivilDate Date() const;
  CivilClock Clock() const;
  rt::Int Year() const { return Date().year; }
  YX_METHOD(Year);
  ytime::Month Month() const { return rt::Int(Date().month); }
  YX_METHOD(Month);
  rt::Int Day() const { return Date().day; }
  YX_METHOD(Day);
  rt::Int Hour() const { return Clock().hour; }
  YX_METHOD(Hour);
  rt::Int Minute() const { return Clock().minute; }
  YX_METHOD(Minute);
  rt::Int Second() const { return Clock().second; }
  YX_METHOD(Second);
  rt::Int Nanosecond() const { return nsec_; }
  YX_METHOD(Nanosecond);
  ytime::Weekday Weekday() const;
  YX_METHOD(Weekday);
  rt::Int YearDay() const;  // 1 January is 1
  YX_METHOD(YearDay);
  ISOWeekOf ISOWeek() const;
  ZoneName Zone() const;
  bool IsDST() const;
  YX_METHOD(IsDST);
  ytime::Location Location() const { return loc_; }

  StdTime In(ytime::Location loc) const;
  StdTime UTC() const { return In(UTCLocation()); }
  YX_METHOD(UTC);
  StdTime Local() const { return In(LocalLocation()); }
  YX_METHOD(Local);

  std::int64_t Unix() const { return sec_ - kUnixToInternal; }
  YX_METHOD(Unix);
  std::int64_t UnixMilli() const;
  YX_METHOD(UnixMilli);
  std::int64_t UnixMicro() const;
  YX_METHOD(UnixMicro);
  std::int64_t UnixNano() const;
  YX_METHOD(UnixNano);
  bool IsZero() const { return sec_ == 0 && nsec_ == 0; }
  YX_METHOD(IsZero);

  bool Equal(const StdTime& o) const { return sec_ == o.sec_ && nsec_ == o.nsec_; }
  YX_METHOD(Equal);
  bool Before(const StdTime& o) const { return sec_ < o.sec_ || (sec_ == o.sec_ && nsec_ < o.nsec_); }
  YX_METHOD(Before);
  bool After(const StdTime& o) const { return o.Before(*this); }
  YX_METHOD(After);
  // Saturates at the largest and smallest Duration.
  Duration Sub(const StdTime& o) const;
  YX_METHOD(Sub);
  StdTime Add(Duration d) const;
  YX_METHOD(Add);
  StdTime AddDate(rt::Int years, rt::Int months, rt::Int days) const;
  YX_METHOD(AddDate);
  // The instant rounded (halves up) or truncated to a multiple of d since
  // the zero time; d <= 0 leaves it unchanged.
  StdTime Round(Duration d) const;
  YX_METHOD(Round);
  StdTime Truncate(Duration d) const;
  YX_METHOD(Truncate);

  // By Go's layout language.
  std::string Format(const std::string& layout) const;
  YX_METHOD(Format);
  void AppendFormat(std::string& out, std::string_view layout) const;
  // "2006-01-02 15:04:05.999999999 -0700 MST".
  std::string String() const;
  YX_METHOD(String);
  // RFC 3339 with the fraction of a second, as text and as a JSON string.
  rt::Result<rt::Bytes> MarshalText() const;
  YX_METHOD(MarshalText);
  rt::Result<rt::Bytes> MarshalJSON() const;
  YX_METHOD(MarshalJSON);
  rt::error UnmarshalText(const rt::Bytes& text);
  YX_METHOD(UnmarshalText);
  rt::error UnmarshalJSON(const rt::Bytes& data);
  YX_METHOD(UnmarshalJSON);

  // Go's ==: the same instant in the same location.
  friend bool operator==(const StdTime& a, const StdTime& b) {
    return a.sec_ == b.sec_ && a.nsec_ == b.nsec_ && a.loc_ == b.loc_;
  }

  // Seconds from 1 January of year 1 to the Unix epoch.
  static constexpr std::int64_t kUnixToInternal = 62135596800;

 private:
  friend StdTime Unix(std::int64_t sec, std::int64_t nsec);
  StdTime(std::int64_t sec, std::int32_t nsec, ytime::Location loc) : sec_(sec), nsec_(nsec), loc_(loc) {}

  std::int64_t sec_ = 0;   // since 1 January of year 1, UTC
  std::int32_t nsec_ = 0;  // 0 to 999999999
  ytime::Location loc_;
};

// Go's time.Unix: Unix seconds and nanoseconds (any range), in the local
// zone.
StdTime Unix(std::int64_t sec, std::int64_t nsec);

// Go's time.ParseInLocation: text without zone information is read in loc,
// an offset or abbreviation that loc uses at that instant gives a time in
// loc, any other a fixed zone. Errors carry Go's texts
// (`parsing time "x" as "2006": cannot parse "x" as "2006"`).
rt::Result<StdTime> ParseInLocation(std::string_view layout, std::string_view value, Location loc);
// Go's time.Parse: as ParseInLocation, with UTC for text without zone
// information and the local zone for offsets and abbreviations.
rt::Result<StdTime> Parse(std::string_view layout, std::string_view value);

namespace detail {
void DescribeStdTime(rt::Type& t);
}

}  // namespace ytime

// Go's time.Time, a record of the time package whose fields are private.
template <>
struct rt::detail::Describe<ytime::StdTime> {
  static void Fill(rt::Type& t) { ytime::detail::DescribeStdTime(t); }
};
