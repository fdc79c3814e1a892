/*
 * Holds the truth cell's compare-and-swap and its decoding, where a result is turned into 1 or 0
 * before it is stored.
 */
#include <string_view>

#include "container/ytype/ytype.h"
#include "container/ytype/unquote.h"
#include "util/yconv/yconv.h"

namespace ytype {

bool Bool::Cas(bool old_value, bool new_value) {
  std::int32_t expected = old_value ? 1 : 0;
  return word_.get().compare_exchange_strong(expected, new_value ? 1 : 0);
}

rt::Result<rt::Bytes> Bool::MarshalJSON() const { return {rt::BytesOf(String()), nullptr}; }

rt::error Bool::UnmarshalJSON(const rt::Bytes& data) {
  // Tested before the quotes go, so the quoted text "null" is left to yconv::Bool.
  const bool null = rt::View(data) == "null";
  word_.get().store(!null && yconv::Bool(detail::TrimQuotes(data)) ? 1 : 0);
  return nullptr;
}

rt::error Bool::UnmarshalValue(const rt::Any& value) {
  word_.get().store(yconv::Bool(value) ? 1 : 0);
  return nullptr;
}

}  // namespace ytype
