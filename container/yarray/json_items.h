// The JSON steps every array shares: writing the items, decoding JSON text
// into them, and telling JSON text from other values.
#pragma once

#include <string>

#include "internal/json/json.h"
#include "internal/rt/any.h"

namespace yarray::detail {

// A JSON array of the items, or null for an array without storage.
template <class T>
rt::Result<rt::Bytes> MarshalItems(const rt::Slice<T>& items) {
  return json::Marshal(rt::Any(items));
}

// Decodes b into items, numbers kept as their text.
template <class T>
rt::error DecodeItems(const rt::Bytes& b, rt::Slice<T>* items) {
  return json::UnmarshalUseNumber(b, items);
}

// Texts and byte lists are read as JSON text; other values are converted.
inline bool IsJSONText(const rt::Any& value) { return value.Is<std::string>() || value.Is<rt::Bytes>(); }

}  // namespace yarray::detail
