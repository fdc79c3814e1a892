/*
 * Stores text as shared immutable strings: a write builds a new string and swaps it in, a read
 * copies out of the one it loaded.
 */
#include <memory>
#include <string_view>
#include <utility>

#include "container/ytype/ytype.h"
#include "container/ytype/unquote.h"
#include "internal/json/json.h"
#include "util/yconv/yconv.h"

namespace ytype {
namespace {

// Null, the state of a default-made cell, reads as the empty text.
std::string Held(const std::shared_ptr<const std::string>& held) { return held ? *held : std::string(); }

}  // namespace

StringCell::StringCell(std::string value) : value_(std::make_shared<const std::string>(std::move(value))) {}

std::string StringCell::Val() const { return Held(value_.Load()); }

std::string StringCell::Set(std::string value) {
  return Held(value_.Exchange(std::make_shared<const std::string>(std::move(value))));
}

rt::Result<rt::Bytes> StringCell::MarshalJSON() const { return json::Marshal(Val()); }

rt::error StringCell::UnmarshalJSON(const rt::Bytes& data) {
  // Escapes are not decoded: "a\nb" keeps its backslash.
  Set(detail::TrimQuotes(data));
  return nullptr;
}

rt::error StringCell::UnmarshalValue(const rt::Any& value) {
  Set(yconv::String(value));
  return nullptr;
}

}  // namespace ytype
