/*
 * Returns the bytes of a text or []byte that validates as JSON; other types stay nil and fail the
 * same test.
 */
#include "util/yconv/json_text.h"

#include "internal/json/json.h"

namespace yconv::detail {

rt::Bytes JSONData(const rt::Any& v) {
  rt::Bytes data;
  if (const auto* s = v.As<std::string>()) {
    data = rt::BytesOf(*s);
  } else if (const auto* b = v.As<rt::Bytes>()) {
    data = *b;
  }
  if (data.IsNil() || !json::Valid(data)) return nullptr;
  return data;
}

}  // namespace yconv::detail
