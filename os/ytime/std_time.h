// Go's time package as far as the framework needs it: StdTime (Go's
// time.Time), Location (*time.Location) and Duration (time.Duration), with
// Go's layout language ("2006-01-02 15:04:05.000 -07:00 MST") for printing
// and parsing. Zones come from the host's IANA database through cctz.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/rt/rt.h"

namespace ytime {

// Go's time.Duration: a span in nanoseconds.
struct Duration : rt::Named<std::int64_t> {
  YX_NAMED_TYPE("Duration", "time");
  // Go's form: "1h30m0s", "1.5s", "300ms", "0s".
  std::string String() const;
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
// shown in. The zero value is 1 January of year 1, 00:00:00 UTC.
class StdTime {
 public:
  StdTime() = default;

  static StdTime Now();
  // The instant of the given wall clock in loc; fields out of range roll
  // over into the next larger unit (30 February is 2 March).
  static StdTime Date(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                      std::int64_t minute, std::int64_t second, std::int64_t nsec, Location loc);

  Fields Civil() const;
  CivilDate Date() const;
  CivilClock Clock() const;
  int Year() const { return Date().year; }
  int Month() const { return Date().month; }
  int Day() const { return Date().day; }
  int Hour() const { return Clock().hour; }
  int Minute() const { return Clock().minute; }
  int Second() const { return Clock().second; }
  int Nanosecond() const { return nsec_; }
  int Weekday() const;  // Sunday 0
  int YearDay() const;  // 1 January is 1
  ISOWeekOf ISOWeek() const;
  ZoneName Zone() const;
  bool IsDST() const;
  ytime::Location Location() const { return loc_; }

  StdTime In(ytime::Location loc) const;
  StdTime UTC() const { return In(UTCLocation()); }
  StdTime Local() const { return In(LocalLocation()); }

  std::int64_t Unix() const { return sec_ - kUnixToInternal; }
  std::int64_t UnixMilli() const;
  std::int64_t UnixMicro() const;
  std::int64_t UnixNano() const;
  bool IsZero() const { return sec_ == 0 && nsec_ == 0; }

  bool Equal(const StdTime& o) const { return sec_ == o.sec_ && nsec_ == o.nsec_; }
  bool Before(const StdTime& o) const { return sec_ < o.sec_ || (sec_ == o.sec_ && nsec_ < o.nsec_); }
  bool After(const StdTime& o) const { return o.Before(*this); }
  // Saturates at the largest and smallest Duration.
  Duration Sub(const StdTime& o) const;
  StdTime Add(std::int64_t d) const;
  StdTime AddDate(int years, int months, int days) const;
  // The instant rounded (halves up) or truncated to a multiple of d since
  // the zero time; d <= 0 leaves it unchanged.
  StdTime Round(std::int64_t d) const;
  StdTime Truncate(std::int64_t d) const;

  // By Go's layout language.
  std::string Format(std::string_view layout) const;
  void AppendFormat(std::string& out, std::string_view layout) const;
  // "2006-01-02 15:04:05.999999999 -0700 MST".
  std::string String() const;
  // RFC 3339 with the fraction of a second, as text and as a JSON string.
  rt::Result<rt::Bytes> MarshalText() const;
  rt::Result<rt::Bytes> MarshalJSON() const;
  rt::error UnmarshalText(const rt::Bytes& text);
  rt::error UnmarshalJSON(const rt::Bytes& data);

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
