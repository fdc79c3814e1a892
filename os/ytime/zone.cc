/*
 * Turns a Location into a name, an offset and an abbreviation, and turns wall clocks back into
 * Unix seconds. Lookups first resolve the Location to a Zone, then take either the fixed offset or
 * the cctz rules. Zones are handed out as raw pointers, so one that a Location points to is never
 * deleted. Named and fixed zones are shared through one cache behind a reader-writer lock, while
 * the local zone is read once and kept.
 */
#include "os/ytime/zone.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "internal/rt/env.h"

namespace ytime {

namespace detail {

namespace {

Zone* NewFixedZone(std::string name, std::string abbr, int offset) {
  auto* z = new Zone();  // zones live until the process ends
  z->name = std::move(name);
  z->fixed = true;
  z->abbr = std::move(abbr);
  z->offset = offset;
  return z;
}

// Rules without a change of offset ("Etc/UTC", "Etc/GMT+5") make a fixed
// zone.
const Zone* NewZone(std::string name, cctz::time_zone rules) {
  cctz::time_zone::civil_transition trans;
  const auto start = cctz::time_point<cctz::seconds>::min();
  // With no transition after the earliest time, one offset holds throughout, so a lookup at any
  // instant, here second 0, gives the zone's offset and abbreviation.
  if (!rules.next_transition(start, &trans)) {
    const cctz::time_zone::absolute_lookup al = rules.lookup(TimePoint(0));
    return NewFixedZone(std::move(name), al.abbr, al.offset);
  }
  auto* z = new Zone();  // zones live until the process ends
  z->name = std::move(name);
  z->rules = rules;
  return z;
}

// UTC is a fixed zone: its offsets need no look-up in rules.
const Zone* UTCZone() {
  static const Zone* const z = NewFixedZone("UTC", "UTC", 0);
  return z;
}

const Zone* ReadLocalZone() {
  const std::optional<std::string> tz = rt::LookupEnv("TZ");
  // An unset TZ means the system's local zone, while a set but empty TZ means UTC. A name that
  // fails to load also falls back to UTC, without an error.
  if (!tz) {
    cctz::time_zone rules;
    if (cctz::load_time_zone("localtime", &rules)) return NewZone("Local", rules);
    return NewFixedZone("UTC", "UTC", 0);
  }
  std::string name = *tz;
  // One leading colon is dropped, so ":Europe/Paris" loads as "Europe/Paris".
  if (!name.empty() && name[0] == ':') name.erase(0, 1);
  cctz::time_zone rules;
  if (!name.empty() && name != "UTC" && cctz::load_time_zone(name, &rules)) {
    return NewZone(name == "/etc/localtime" ? "Local" : name, rules);
  }
  return NewFixedZone("UTC", "UTC", 0);
}

// Loaded and fixed zones by name: the cache only grows.
struct ZoneCache {
  std::shared_mutex mu;
  // The transparent std::less<> lets LoadLocation search with a string_view without building a
  // string.
  std::map<std::string, const Zone*, std::less<>> loaded;
  std::map<std::pair<std::string, int>, const Zone*, std::less<>> fixed;
};

ZoneCache& Cache() {
  static ZoneCache* const cache = new ZoneCache();
  return *cache;
}

// A Location without a zone counts as UTC, so callers need no null check.
const Zone* Resolve(Location loc) { return loc.zone() ? loc.zone() : UTCZone(); }

}  // namespace

ZoneAt LookupZone(Location loc, std::int64_t unix_sec) {
  const Zone* z = Resolve(loc);
  if (z->fixed) {
    static const cctz::civil_second kEpoch(1970, 1, 1, 0, 0, 0);
    // With offset -18000, second 0 gives 1969-12-31 19:00:00. The abbreviation points into the
    // Zone, which outlives the result.
    return ZoneAt{kEpoch + (unix_sec + z->offset), z->offset, false, z->abbr.c_str()};
  }
  const cctz::time_zone::absolute_lookup al = z->rules.lookup(TimePoint(unix_sec));
  return ZoneAt{al.cs, al.offset, al.is_dst, al.abbr};
}

std::int64_t UnixOfCivil(Location loc, const cctz::civil_second& civil) {
  const std::int64_t wall = civil - cctz::civil_second(1970, 1, 1, 0, 0, 0);
  const Zone* z = Resolve(loc);
  if (z->fixed) return wall - z->offset;
  // For New York, the skipped 02:30 on 2024-03-10 first finds -5h, giving 07:30 UTC. The offset
  // there is -4h, so the result is 06:30 UTC, which shows as 01:30.
  return wall - LookupZone(loc, wall - LookupZone(loc, wall).offset).offset;
}

namespace {

// The entries of a zone's rules, from the earliest time to the year 2100 (the
// rules repeat after that).
std::vector<ZoneEntry> ListEntries(const Zone& z) {
  if (z.fixed) return {{z.abbr, z.offset}};
  constexpr std::int64_t kFrom = -1000000000000, kUntil = 4102444800;
  std::vector<ZoneEntry> entries;
  const auto add = [&](cctz::time_point<cctz::seconds> at) {
    const cctz::time_zone::absolute_lookup al = z.rules.lookup(at);
    for (const ZoneEntry& e : entries) {
      // Both fields must match, so an abbreviation used with two offsets gets two entries.
      if (e.offset == al.offset && e.abbr == al.abbr) return;
    }
    entries.push_back({al.abbr, al.offset});
  };
  cctz::time_point<cctz::seconds> at = TimePoint(kFrom);
  add(at);
  cctz::time_zone::civil_transition trans;
  while (z.rules.next_transition(at, &trans)) {
    // trans.to is the wall clock just after the change. If clocks go back from 02:00 to 01:00,
    // 01:00 occurs twice; the trans field gives the instant of the change itself, where the new
    // offset begins.
    at = z.rules.lookup(trans.to).trans;
    if (at > TimePoint(kUntil)) break;
    add(at);
  }
  return entries;
}

}  // namespace

bool OffsetOfAbbr(Location loc, std::string_view abbr, std::int64_t wall, int* offset) {
  const Zone* z = Resolve(loc);
  // Concurrent callers wait here until the list is built. It doesn't change afterwards, so the
  // loops below read it without a lock.
  std::call_once(z->entries_once, [z] { z->entries = ListEntries(*z); });
  for (const ZoneEntry& e : z->entries) {
    if (e.abbr != abbr) continue;
    const ZoneAt at = LookupZone(loc, wall - e.offset);
    if (abbr == at.abbr) {
      *offset = at.offset;
      return true;
    }
  }
  // Reached when the name isn't in effect at that wall clock, such as "EDT" in January for New
  // York, which still yields -4h.
  for (const ZoneEntry& e : z->entries) {
    if (e.abbr == abbr) {
      *offset = e.offset;
      return true;
    }
  }
  return false;
}

}  // namespace detail

const std::string& Location::String() const { return detail::Resolve(*this)->name; }

Location LocalLocation() {
  // TZ is read on the first call; later changes to it have no effect.
  static const detail::Zone* const z = detail::ReadLocalZone();
  return Location(z);
}

Location FixedZone(std::string_view name, int offset) {
  detail::ZoneCache& cache = detail::Cache();
  // The offset is part of the key, so one name with two offsets makes two zones.
  const auto key = std::make_pair(std::string(name), offset);
  {
    std::shared_lock lock(cache.mu);
    if (auto it = cache.fixed.find(key); it != cache.fixed.end()) return Location(it->second);
  }
  detail::Zone* z = detail::NewFixedZone(key.first, key.first, offset);
  std::unique_lock lock(cache.mu);
  auto [it, added] = cache.fixed.emplace(key, z);
  // Another caller may have added the key between the two locks. Its zone is kept, and this one
  // can be deleted because no Location points to it yet.
  if (!added) delete z;
  return Location(it->second);
}

rt::Result<Location> LoadLocation(std::string_view name) {
  if (name.empty() || name == "UTC") return {Location(), nullptr};
  if (name == "Local") return {LocalLocation(), nullptr};
  detail::ZoneCache& cache = detail::Cache();
  {
    std::shared_lock lock(cache.mu);
    if (auto it = cache.loaded.find(name); it != cache.loaded.end()) return {Location(it->second), nullptr};
  }
  cctz::time_zone rules;
  // These names are refused before cctz tries to load them. Reading name[0] is valid because the
  // empty name returned earlier. Failures aren't cached, so a repeated bad name is tried again.
  if (name.find("..") != std::string_view::npos || name[0] == '/' ||
      !cctz::load_time_zone(std::string(name), &rules)) {
    return {Location(), rt::NewError("unknown time zone " + std::string(name))};
  }
  const detail::Zone* z = detail::NewZone(std::string(name), rules);
  // The zone is built before the lock is taken, so loading doesn't hold up readers. A zone
  // replaced in the map stays alive for Locations that already point to it.
  std::unique_lock lock(cache.mu);
  // Two callers that missed the same name at once: the later one's zone wins.
  cache.loaded[std::string(name)] = z;
  return {Location(z), nullptr};
}

}  // namespace ytime
