// The map conversion's shared parts: the tag list of a call and the
// conversion into a text-keyed map with its recursion mode.
#pragma once

#include <string>
#include <vector>

#include "internal/json/json.h"
#include "internal/rt/any.h"

namespace yconv::detail {

// The caller's tag names (one text split at ",", or several as given)
// followed by the default priority list, kept in storage unless the caller
// gave none.
const std::vector<std::string>& TagList(const rt::Strings& tags, std::vector<std::string>& storage);

// Any value as a text-keyed map: nested maps, records and lists converted
// too when deep (Go's "true" mode), else only the top level and embedded
// records. Nil when the value gives no map.
rt::AnyMap MapConvert(const rt::Any& value, bool deep, const std::vector<std::string>& tags);

// Text or []byte that starts with open and ends with close, decoded as
// JSON with number texts; nil when it does not decode.
template <class T>
T DecodeBracketed(const rt::Any& value, char open, char close) {
  std::string_view text;
  if (const auto* s = value.As<std::string>()) {
    text = *s;
  } else if (const auto* b = value.As<rt::Bytes>()) {
    text = rt::View(*b);
  } else {
    return nullptr;
  }
  if (text.empty() || text.front() != open || text.back() != close) return nullptr;
  T out;
  if (json::UnmarshalUseNumber(rt::BytesOf(text), &out)) return nullptr;
  return out;
}

}  // namespace yconv::detail
