// The JSON fields of a record type by Go's rules: exported fields in
// declaration order, named by their "json" tags, with the fields of
// embedded records promoted and hidden ones dropped.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/rt/typeof.h"
#include "internal/rt/value.h"

namespace json::detail {

struct Field {
  std::string name;               // the JSON member name
  std::string key_json;           // "name": as the encoder writes it
  std::vector<int> index;         // field positions from the record down through embedded records
  const rt::Type* type = nullptr; // the field's type, a pointer of an unnamed type followed
  bool tagged = false;            // the name came from the tag
  bool omit_empty = false;
  bool quoted = false;            // ",string" on a bool, number or text field
};

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct Fields {
  std::vector<Field> list;  // in declaration order
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> by_name;
};

// The fields of a record type, computed once per type.
const Fields& FieldsOf(const rt::Type* record);

// Field i of the record v refers to, addressable when v is. Unlike
// rt::Value::Field, exported fields reached through an unexported embedded
// record stay settable, as in Go.
rt::Value FieldAt(const rt::Value& v, int i);

}  // namespace json::detail
