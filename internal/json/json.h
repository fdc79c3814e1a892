// The framework's JSON codec: Go's encoding/json over the runtime's values.
//
//   auto [bytes, err] = json::Marshal(rt::AnyMap{{"b", 1}, {"a", "<x>"}});
//   // {"a":"\u003cx\u003e","b":1}
//   rt::Any v;
//   err = json::UnmarshalUseNumber(rt::BytesOf(R"({"n":1.10})"), &v);
//   // v holds map[string]interface {}{"n": json.Number("1.10")}
//
// Writing follows Go's rules: map keys sorted, record fields in
// declaration order under their "json" tags (name, omitempty, "-",
// string), embedded records' fields promoted, < > & escaped, []byte as
// base64, nil lists and maps as null, and MarshalJSON / MarshalText
// methods honoured. Reading decodes objects into map[string]interface {},
// arrays into []interface {} and numbers into float64 (or Number) where the
// target has any type, and into typed targets field by field, honouring
// UnmarshalJSON / UnmarshalText. Every failure is wrapped with the name of
// the operation ("json.Unmarshal failed: ...") and keeps the codec's error
// as its cause.
#pragma once

#include <string_view>

#include "internal/json/decoder.h"
#include "internal/json/errors.h"
#include "internal/json/number.h"
#include "internal/rt/typeof.h"
#include "internal/rt/value.h"

namespace json {

// Compact JSON.
rt::Result<rt::Bytes> Marshal(const rt::Any& value);
// The same with each element on a line of its own: every line after the
// first starts with prefix, then one indent per level.
rt::Result<rt::Bytes> MarshalIndent(const rt::Any& value, std::string_view prefix, std::string_view indent);

// Decodes data, one JSON value with nothing but white space around it, into
// what pointer points to: pointer is an Any holding a non-nil rt::Ptr.
rt::error Unmarshal(const rt::Bytes& data, const rt::Any& pointer);
// The same into a settable value (or through a non-nil pointer value).
rt::error Unmarshal(const rt::Bytes& data, const rt::Value& target);
template <class T>
rt::error Unmarshal(const rt::Bytes& data, T* target) {
  return Unmarshal(data, rt::Value::AddrOf(target));
}

// Decodes the first JSON value of data and ignores what follows it;
// numbers that land in values of any type are kept as Number.
rt::error UnmarshalUseNumber(const rt::Bytes& data, const rt::Any& pointer);
rt::error UnmarshalUseNumber(const rt::Bytes& data, const rt::Value& target);
template <class T>
rt::error UnmarshalUseNumber(const rt::Bytes& data, T* target) {
  return UnmarshalUseNumber(data, rt::Value::AddrOf(target));
}

// Whether data is one well-formed JSON value (white space around it allowed).
bool Valid(const rt::Bytes& data);

}  // namespace json
