// TOML text, read into maps (with toml++) and written from any map or
// record by our own writer, nested tables indented by two blanks.
//
//   auto [v, err] = ytoml::Decode(rt::BytesOf("[db]\nport = 3306\n"));
//   // v: {"db": {"port": int64 3306}}
//   auto [text, err2] = ytoml::Encode(rt::AnyMap{{"db", rt::AnyMap{{"port", 3306}}}});
//   // "[db]\n  port = 3306\n"
#pragma once

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace ytoml {

// The document as a map: tables are maps, arrays lists, integers int64,
// floats float64; offset date-times are time values, local dates and
// times their TOML text.
rt::Result<rt::AnyMap> Decode(const rt::Bytes& data);

// A map (or a record, taken as its map) as TOML: a table's plain keys
// first, then its tables and arrays of tables, each in byte order of the
// keys. Nil values are left out; the top level must be a map.
rt::Result<rt::Bytes> Encode(const rt::Any& value);

// Decode, then the map as JSON text.
rt::Result<rt::Bytes> ToJson(const rt::Bytes& data);

}  // namespace ytoml
