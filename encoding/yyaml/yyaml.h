// YAML text, read into maps with yaml-cpp (plain scalars typed by the YAML
// 1.2 core schema) and written from any value.
//
//   auto [m, err] = yyaml::Decode(rt::BytesOf("db:\n  port: 3306\n  host: '1'\n"));
//   // m: {"db": {"port": int 3306, "host": "1"}}
//   auto [text, err2] = yyaml::Encode(rt::AnyMap{{"a", "true"}, {"b", 1.5}});
//   // "a: \"true\"\nb: 1.5\n"
#pragma once

#include <string_view>

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace yyaml {

// The document's top mapping (an empty document gives an empty map), with
// every nested mapping a map of text keys. Plain scalars are null, truth
// values, integers (Go's int, wider ones uint64 or float64) or float64 by
// the core schema, else text; quoted scalars are always text.
rt::Result<rt::AnyMap> Decode(const rt::Bytes& data);

// The value as YAML: maps (and records) in byte order of their keys, lists
// as sequences; text that would read back as another type is quoted.
rt::Result<rt::Bytes> Encode(const rt::Any& value);
// Encode with indent put before every line, each line ending with a line
// feed; an empty indent changes nothing.
rt::Result<rt::Bytes> EncodeIndent(const rt::Any& value, std::string_view indent);

// Decode, then the map as JSON text.
rt::Result<rt::Bytes> ToJson(const rt::Bytes& data);

}  // namespace yyaml
