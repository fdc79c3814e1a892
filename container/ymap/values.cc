// The value tests, copies and JSON steps the maps share.
#include "container/ymap/hash_map.h"
#include "internal/deepcopy/deepcopy.h"
#include "internal/empty/empty.h"
#include "internal/json/json.h"

namespace ymap::detail {

bool IsEmptyValue(const rt::Any& v) { return empty::IsEmpty(v); }
bool IsNilValue(const rt::Any& v) { return empty::IsNil(v); }
rt::Any CopyValue(const rt::Any& v) { return deepcopy::Copy(v); }
rt::Result<rt::Bytes> MarshalData(const rt::Any& data) { return json::Marshal(data); }
// A failed marshal becomes an empty text, so a caller of String() sees no error.
std::string TextOf(const rt::Result<rt::Bytes>& json) { return json.err ? std::string() : rt::ToString(json.value); }

template <class D>
rt::error UnmarshalData(const rt::Bytes& b, D* data) {
  return json::UnmarshalUseNumber(b, data);
}
// The template body is visible in this file alone, so each table type the maps decode into must be
// instantiated here. A map over another key or value type needs its own line, or the program does
// not link.
template rt::error UnmarshalData(const rt::Bytes&, rt::Map<rt::Any, rt::Any>*);
template rt::error UnmarshalData(const rt::Bytes&, rt::Map<rt::Int, rt::Any>*);
template rt::error UnmarshalData(const rt::Bytes&, rt::Map<std::string, rt::Any>*);
template rt::error UnmarshalData(const rt::Bytes&, rt::Map<std::string, std::string>*);

}  // namespace ymap::detail
