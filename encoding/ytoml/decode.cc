/*
 * Reads TOML with toml++ and copies its node tree into the program's own maps, lists and scalars.
 * Decode first passes the bytes through detail::GuardedText, since the library must not see the
 * raw text, then parses and lets MapOf and ValueOf walk the tree by calling each other. Parse
 * errors leave the library as exceptions and are turned into error results here.
 */
#include <toml++/toml.h>

#include <sstream>
#include <string>

#include "encoding/ytoml/reader_guard.h"
#include "encoding/ytoml/ytoml.h"
#include "errors/yerror/yerror.h"
#include "internal/json/json.h"
#include "os/ytime/std_time.h"

namespace ytoml {
namespace {

rt::Any ValueOf(const toml::node& node);

rt::AnyMap MapOf(const toml::table& table) {
  rt::AnyMap m = rt::AnyMap::Make(table.size());
  for (const auto& [key, node] : table) m.Set(std::string(key.str()), ValueOf(node));
  return m;
}

// Uses the stream operators of toml++, which print dates and times in TOML notation.
template <class T>
std::string TomlText(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

rt::Any TimeOf(const toml::date_time& dt) {
  // Without an offset the date-time names no definite instant, so it stays text.
  if (!dt.offset) return TomlText(dt);
  // toml++ keeps the offset in minutes and FixedZone takes seconds: -08:00 is -480 minutes, hence
  // -28800. A zero offset takes the UTC location instead of an unnamed zone.
  const int offset = dt.offset->minutes * 60;
  const ytime::Location loc = offset == 0 ? ytime::UTCLocation() : ytime::FixedZone("", offset);
  return ytime::StdTime::Date(dt.date.year, dt.date.month, dt.date.day, dt.time.hour, dt.time.minute,
                              dt.time.second, dt.time.nanosecond, loc);
}

rt::Any ValueOf(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table: return MapOf(*node.as_table());
    case toml::node_type::array: {
      const toml::array& array = *node.as_array();
      // The size is given as capacity with length 0, because Append adds after the existing items.
      rt::AnyList list = rt::AnyList::Make(0, array.size());
      for (const toml::node& item : array) list.Append(ValueOf(item));
      return list;
    }
    // The text is copied, as the tree it belongs to ends with Decode.
    case toml::node_type::string: return std::string(node.as_string()->get());
    case toml::node_type::integer: return node.as_integer()->get();
    case toml::node_type::floating_point: return node.as_floating_point()->get();
    case toml::node_type::boolean: return node.as_boolean()->get();
    case toml::node_type::date: return TomlText(node.as_date()->get());
    case toml::node_type::time: return TomlText(node.as_time()->get());
    case toml::node_type::date_time: return TimeOf(node.as_date_time()->get());
    case toml::node_type::none: break;
  }
  return rt::Any();
}

}  // namespace

rt::Result<rt::AnyMap> Decode(const rt::Bytes& data) {
  auto [text, guard_err] = detail::GuardedText(rt::View(data));
  if (guard_err) return {rt::AnyMap(), yerror::Wrap(guard_err, "TOML decoding failed")};
  try {
    const toml::table table = toml::parse(text);
    return {MapOf(table), nullptr};
  } catch (const toml::parse_error& e) {
    // The position counts in the guarded text. Its lines match the input's, but an escape put in
    // by the guard is wider than the character it replaces: "é" in a basic string takes six
    // columns.
    const toml::source_position at = e.source().begin;
    return {rt::AnyMap(), yerror::Wrap(yerror::Newf("%s at line %d, column %d", e.description(), at.line, at.column),
                                       "TOML decoding failed")};
  }
}

rt::Result<rt::Bytes> ToJson(const rt::Bytes& data) {
  auto [m, err] = Decode(data);
  if (err) return {rt::Bytes(), err};
  return json::Marshal(m);
}

}  // namespace ytoml
