// The zones behind Location: cctz's rules plus the name Go gives them.
#pragma once

#include <cstdint>
#include <string>

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include "os/ytime/std_time.h"

namespace ytime::detail {

struct Zone {
  std::string name;
  cctz::time_zone rules;
  // Fixed zones print their own abbreviation (cctz names them by offset).
  bool fixed = false;
  std::string abbr;
};

// The zone in effect at a Unix second.
struct ZoneAt {
  cctz::civil_second civil;
  int offset;
  bool dst;
  const char* abbr;
};
ZoneAt LookupZone(Location loc, std::int64_t unix_sec);

// The Unix second of a wall clock in loc: a skipped wall clock reads with
// the offset before the change, a repeated one as its later instant.
std::int64_t UnixOfCivil(Location loc, const cctz::civil_second& civil);

// The offset at which loc uses the abbreviation abbr around unix_sec (the
// offset in effect, else that of the change before or after it).
bool OffsetOfAbbr(Location loc, std::string_view abbr, std::int64_t unix_sec, int* offset);

inline cctz::time_point<cctz::seconds> TimePoint(std::int64_t unix_sec) {
  return cctz::time_point<cctz::seconds>(cctz::seconds(unix_sec));
}

}  // namespace ytime::detail
