/*
 * Converts between properties text and nested maps, with the text syntax itself left to
 * detail::Parse and the two escape functions. Decode takes the parsed pairs one by one and Insert
 * hangs each into the result, making maps on the way down. Encode goes the other way: Flatten
 * gathers dotted paths in one flat map, which is then written in sorted order. Copies of an
 * rt::AnyMap share their entries, and both directions rely on it, since the helpers fill the
 * caller's map through a const reference.
 */
#include "encoding/yproperties/yproperties.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "encoding/yproperties/properties_text.h"
#include "errors/yerror/yerror.h"
#include "internal/json/json.h"
#include "internal/rt/value.h"
#include "internal/utils/text.h"
#include "util/yconv/yconv.h"

namespace yproperties {
namespace {

// The map under part in m, made (or replacing what is there) when m holds
// no map under it.
rt::AnyMap ChildMap(const rt::AnyMap& m, const std::string& part) {
  // The slot is a reference into m, so assigning the new map to it also links that map under its
  // parent.
  rt::Any& slot = m.Ref(part);
  if (!slot.Is<rt::AnyMap>() || slot.Get<rt::AnyMap>().IsNil()) slot = rt::AnyMap::Make();
  return slot.Get<rt::AnyMap>();
}

void Insert(const rt::AnyMap& root, std::string_view key, std::string value) {
  // m is a handle that moves down one level per dot while root stays put. For "a..b" the parts are
  // "a", an empty name and "b".
  rt::AnyMap m = root;
  std::size_t start = 0;
  for (std::size_t dot = key.find('.'); dot != std::string_view::npos; dot = key.find('.', start)) {
    m = ChildMap(m, std::string(key.substr(start, dot - start)));
    start = dot + 1;
  }
  m.Set(utils::ToLower(key.substr(start)), std::move(value));
}

// A value that is a map to walk: a text-keyed map itself, any other map
// through the top-level map conversion.
bool NestedMap(const rt::Any& value, rt::AnyMap* out) {
  if (value.Is<rt::AnyMap>()) {
    *out = value.Get<rt::AnyMap>();
    return true;
  }
  // Nil is ruled out before the kind is asked for; maps with other key types, such as integer
  // keys, get past this line.
  if (value.IsNil() || rt::Value::Of(value).kind() != rt::Kind::Map) return false;
  *out = yconv::Map(value);
  return true;
}

// Lower-casing can bring two keys to one path, as with "A" and "a". A plain value then replaces
// what the path held, while a map is passed over if its own path is already taken. An empty map
// leaves no entry.
void Flatten(const rt::AnyMap& m, const std::string& prefix, const rt::AnyMap& flat) {
  for (const auto& [k, v] : m) {
    const std::string path = utils::ToLower(prefix.empty() ? k : prefix + "." + k);
    rt::AnyMap nested;
    if (NestedMap(v, &nested)) {
      if (!flat.Contains(path)) Flatten(nested, path, flat);
      continue;
    }
    flat.Set(path, v);
  }
}

}  // namespace

rt::Result<rt::AnyMap> Decode(const rt::Bytes& data) {
  auto [pairs, err] = detail::Parse(rt::View(data));
  if (err) return {rt::AnyMap(), yerror::Wrap(err, "load properties data failed")};
  rt::AnyMap result = rt::AnyMap::Make();
  // Pairs stand where their key first appeared, so "a=1", "a.b=2", "a=3" arrives as a=3, then
  // a.b=2, and the map under "a" wins.
  for (auto& [key, value] : pairs) Insert(result, key, std::move(value));
  return {result, nullptr};
}

rt::Result<rt::Bytes> Encode(const rt::AnyMap& data) {
  const rt::AnyMap flat = rt::AnyMap::Make();
  Flatten(data, "", flat);
  std::string out;
  for (const std::string& k : utils::SortedKeys(flat)) {
    out += detail::EscapeKey(k);
    out += " = ";
    out += detail::EscapeValue(yconv::String(*flat.Find(k)));
    out += '\n';
  }
  return {rt::BytesOf(out), nullptr};
}

rt::Result<rt::Bytes> ToJson(const rt::Bytes& data) {
  auto [m, err] = Decode(data);
  if (err) return {rt::Bytes(), err};
  return json::Marshal(m);
}

}  // namespace yproperties
