/*
 * Builds text-to-text maps and lists of maps out of detail::MapConvert, which converts each source
 * value that is not already in the wanted form. The public functions come in pairs that differ
 * only in the deep flag. TagList may return a reference to storage, so that vector has to stay
 * alive in the caller while the tags are in use.
 */
#include "util/yconv/maps.h"
#include "util/yconv/yconv.h"

namespace yconv {
namespace {

rt::Map<std::string, std::string> ToStrStr(const rt::Any& value, bool deep, const rt::Strings& tags) {
  // Returned as it is, even when empty; an empty result of a conversion becomes nil below.
  if (const auto* m = value.As<rt::Map<std::string, std::string>>()) return *m;
  std::vector<std::string> storage;
  const rt::AnyMap map = detail::MapConvert(value, deep, detail::TagList(tags, storage));
  if (map.Empty()) return nullptr;
  auto out = rt::Map<std::string, std::string>::Make(map.Len());
  for (const auto& [k, v] : map) out.Set(k, String(v));
  return out;
}

rt::Slice<rt::AnyMap> ToMaps(const rt::Any& value, bool deep, const rt::Strings& tags) {
  if (value.IsNil()) return nullptr;
  std::vector<std::string> storage;
  const std::vector<std::string>& tag_list = detail::TagList(tags, storage);
  if (const auto* list = value.As<rt::Slice<rt::AnyMap>>()) {
    // Only a deep call builds a new list here.
    if (!deep) return *list;
    auto out = rt::Slice<rt::AnyMap>::Make(list->Len());
    for (std::size_t i = 0; i < list->Len(); ++i) out[i] = detail::MapConvert((*list)[i], true, tag_list);
    return out;
  }
  // JSON input is decoded directly, so tags and deep play no part.
  if (value.Is<std::string>() || value.Is<rt::Bytes>()) {
    return detail::DecodeBracketed<rt::Slice<rt::AnyMap>>(value, '[', ']');
  }
  // A lone map becomes a list of one. An item that makes no map leaves a nil map in its place.
  const rt::AnyList items = Interfaces(value);
  if (items.Empty()) return nullptr;
  auto out = rt::Slice<rt::AnyMap>::Make(items.Len());
  for (std::size_t i = 0; i < items.Len(); ++i) out[i] = detail::MapConvert(items[i], deep, tag_list);
  return out;
}

}  // namespace

rt::Map<std::string, std::string> MapStrStr(const rt::Any& value, const rt::Strings& tags) {
  return ToStrStr(value, false, tags);
}
rt::Map<std::string, std::string> MapStrStrDeep(const rt::Any& value, const rt::Strings& tags) {
  return ToStrStr(value, true, tags);
}
rt::Slice<rt::AnyMap> Maps(const rt::Any& value, const rt::Strings& tags) { return ToMaps(value, false, tags); }
rt::Slice<rt::AnyMap> MapsDeep(const rt::Any& value, const rt::Strings& tags) { return ToMaps(value, true, tags); }

}  // namespace yconv
