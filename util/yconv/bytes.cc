/*
 * Turns any value into bytes or runes. Bytes takes strings and byte lists as they stand, then asks
 * a Bytes method of the type, then looks at the origin kind for lists and maps. What remains goes
 * to ybinary::LeEncode. Runes decodes the value's String text instead.
 */
#include "encoding/ybinary/ybinary.h"
#include "internal/intlog/intlog.h"
#include "internal/json/json.h"
#include "internal/reflection/reflection.h"
#include "internal/rt/method.h"
#include "internal/rt/utf8.h"
#include "internal/utils/text.h"
#include "util/yconv/exact.h"
#include "util/yconv/yconv.h"

namespace yconv {
namespace {

// A list or array byte by byte, each element through Int32; nil when an
// element does not fit a byte.
rt::Bytes ElementBytes(const rt::Value& list) {
  const std::size_t n = list.Len();
  rt::Bytes out = rt::Bytes::Make(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Items are converted, so {"1", 2} gives the bytes 1 and 2, while 300 in a list makes the
    // whole result nil.
    const std::int32_t b = Int32(list.Index(i).Interface());
    if (b < 0 || b > 255) return nullptr;
    out[i] = static_cast<std::uint8_t>(b);
  }
  return out;
}

}  // namespace

rt::Bytes Bytes(const rt::Any& any) {
  const rt::Type* t = any.type();
  if (!t) return nullptr;
  const void* p = any.data();
  if (t == rt::TypeOf<std::string>()) return rt::BytesOf(detail::StringAt(p));
  if (detail::IsBytes(t)) return *static_cast<const rt::Bytes*>(p);
  if (auto hook = rt::FindMethod<rt::Bytes()>(t, "Bytes")) return hook(p);
  const auto origin = reflection::OriginValueAndKind(any);
  switch (origin.OriginKind) {
    case rt::Kind::Array:
    case rt::Kind::Slice:
      // Nil means that an item was out of range; the whole value is then encoded below.
      if (rt::Bytes b = ElementBytes(origin.OriginValue); !b.IsNil()) return b;
      break;
    case rt::Kind::Map: {
      auto [bytes, err] = json::Marshal(any);
      // The signature has no error to return, so a failure is only logged.
      if (err) intlog::Errorf(rt::Background(), "%+v", err);
      return bytes;
    }
    default:
      break;
  }
  return ybinary::LeEncode(any);
}

rt::Slice<rt::Rune> Runes(const rt::Any& any) {
  const std::u32string runes = rt::DecodeRunes(String(any));
  rt::Slice<rt::Rune> out = rt::Slice<rt::Rune>::Make(runes.size());
  for (std::size_t i = 0; i < runes.size(); ++i) out[i] = static_cast<std::int32_t>(runes[i]);
  return out;
}

bool IsNumeric(std::string_view s) { return utils::IsNumeric(s); }

}  // namespace yconv
