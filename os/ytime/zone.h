// The zones behind Location: cctz's rules plus the name Go gives them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include "os/ytime/std_time.h"

namespace ytime::detail {

// An abbreviation a zone uses, with its offset.
struct ZoneEntry {
  std::string abbr;
  int offset;
};

struct Zone {
  std::string name;
  cctz::time_zone rules;
  // Fixed zones keep their own abbreviation and offset (cctz names them by
  // offset and allows less than a day).
  bool fixed = false;
  std::string abbr;
  int offset = 0;
  // Every abbreviation and offset the zone uses, in the order of first use;
  // listed on first need.
  mutable std::once_flag entries_once;
  mutable std::vector<ZoneEntry> entries;
};

// The zone in effect at a Unix second.
struct ZoneAt {
  cctz::civil_second civil;
  int offset;
  bool dst;
  const char* abbr;
};
ZoneAt LookupZone(Location loc, std::int64_t unix_sec);

// The Unix second of a wall clock in loc: the offset in effect at the wall
// clock read as UTC, corrected once by the offset in effect at the instant
// that gives. So a wall clock that a change skips or repeats reads with
// the offset of one side or the other, as Go's time.Date decides.
std::int64_t UnixOfCivil(Location loc, const cctz::civil_second& civil);

// The offset loc gives the abbreviation abbr at wall, a wall clock read as
// UTC: the offset of an entry of that name whose instant at that wall clock
// shows the name, else the offset of the first entry of that name. False
// when loc never uses abbr.
bool OffsetOfAbbr(Location loc, std::string_view abbr, std::int64_t wall, int* offset);

inline cctz::time_point<cctz::seconds> TimePoint(std::int64_t unix_sec) {
  return cctz::time_point<cctz::seconds>(cctz::seconds(unix_sec));
}

}  // namespace ytime::detail
