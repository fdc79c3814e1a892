#include "os/ytime/zone.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "internal/rt/env.h"

namespace ytime {

namespace detail {

namespace {

const Zone* NewZone(std::string name, cctz::time_zone rules) {
  return new Zone{std::move(name), rules, false, {}};  // zones live until the process ends
}

const Zone* UTCZone() {
  static const Zone* const z = NewZone("UTC", cctz::utc_time_zone());
  return z;
}

const Zone* ReadLocalZone() {
  const std::optional<std::string> tz = rt::LookupEnv("TZ");
  if (!tz) {
    cctz::time_zone rules;
    if (cctz::load_time_zone("localtime", &rules)) return NewZone("Local", rules);
    return NewZone("UTC", cctz::utc_time_zone());
  }
  std::string name = *tz;
  if (!name.empty() && name[0] == ':') name.erase(0, 1);
  cctz::time_zone rules;
  if (!name.empty() && name != "UTC" && cctz::load_time_zone(name, &rules)) {
    return NewZone(name == "/etc/localtime" ? "Local" : name, rules);
  }
  return NewZone("UTC", cctz::utc_time_zone());
}

// Loaded and fixed zones by name: the cache only grows.
struct ZoneCache {
  std::shared_mutex mu;
  std::map<std::string, const Zone*, std::less<>> loaded;
  std::map<std::pair<std::string, int>, const Zone*, std::less<>> fixed;
};

ZoneCache& Cache() {
  static ZoneCache* const cache = new ZoneCache();
  return *cache;
}

const Zone* Resolve(Location loc) { return loc.zone() ? loc.zone() : UTCZone(); }

}  // namespace

ZoneAt LookupZone(Location loc, std::int64_t unix_sec) {
  const Zone* z = Resolve(loc);
  const cctz::time_zone::absolute_lookup al = z->rules.lookup(TimePoint(unix_sec));
  return ZoneAt{al.cs, al.offset, al.is_dst, z->fixed ? z->abbr.c_str() : al.abbr};
}

std::int64_t UnixOfCivil(Location loc, const cctz::civil_second& civil) {
  const cctz::time_zone::civil_lookup cl = Resolve(loc)->rules.lookup(civil);
  const auto tp = cl.kind == cctz::time_zone::civil_lookup::REPEATED ? cl.post : cl.pre;
  return tp.time_since_epoch().count();
}

bool OffsetOfAbbr(Location loc, std::string_view abbr, std::int64_t unix_sec, int* offset) {
  const Zone* z = Resolve(loc);
  if (z->fixed) {
    *offset = 0;
    return false;
  }
  // The zone in effect, the one before the last change and the one after the next.
  std::int64_t candidates[3] = {unix_sec, unix_sec, unix_sec};
  cctz::time_zone::civil_transition trans;
  const auto instant = [&](const cctz::civil_second& to) {
    return z->rules.lookup(to).trans.time_since_epoch().count();
  };
  if (z->rules.prev_transition(TimePoint(unix_sec), &trans)) candidates[1] = instant(trans.to) - 1;
  if (z->rules.next_transition(TimePoint(unix_sec), &trans)) candidates[2] = instant(trans.to);
  for (std::int64_t at : candidates) {
    const cctz::time_zone::absolute_lookup al = z->rules.lookup(TimePoint(at));
    if (abbr == al.abbr) {
      *offset = al.offset;
      return true;
    }
  }
  return false;
}

}  // namespace detail

const std::string& Location::String() const { return detail::Resolve(*this)->name; }

Location LocalLocation() {
  static const detail::Zone* const z = detail::ReadLocalZone();
  return Location(z);
}

Location FixedZone(std::string_view name, int offset) {
  detail::ZoneCache& cache = detail::Cache();
  const auto key = std::make_pair(std::string(name), offset);
  {
    std::shared_lock lock(cache.mu);
    if (auto it = cache.fixed.find(key); it != cache.fixed.end()) return Location(it->second);
  }
  auto* z = new detail::Zone{key.first, cctz::fixed_time_zone(cctz::seconds(offset)), true, key.first};
  std::unique_lock lock(cache.mu);
  auto [it, added] = cache.fixed.emplace(key, z);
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
  if (name.find("..") != std::string_view::npos || name[0] == '/' ||
      !cctz::load_time_zone(std::string(name), &rules)) {
    return {Location(), rt::NewError("unknown time zone " + std::string(name))};
  }
  const detail::Zone* z = detail::NewZone(std::string(name), rules);
  std::unique_lock lock(cache.mu);
  // Two callers that missed the same name at once: the later one's zone wins.
  cache.loaded[std::string(name)] = z;
  return {Location(z), nullptr};
}

}  // namespace ytime
