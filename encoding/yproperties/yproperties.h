// Properties text (key = value lines), read into a nested map and written
// from one.
//
//   auto [m, err] = yproperties::Decode(rt::BytesOf("Server.Port = 80\n"));
//   // m: {"Server": {"port": "80"}}
//   auto [text, err2] = yproperties::Encode(rt::AnyMap{{"A", rt::AnyMap{{"B", 1}}}});
//   // "a.b = 1\n"
#pragma once

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace yproperties {

// Reads the text (UTF-8, with the properties escapes, continuation lines
// and "#"/"!" comments), then puts each key, in the order the text first
// names it, into a nested map: the key is cut at every ".", the last part
// lower-cased, the parts before it made maps (replacing what is not one);
// every value is text. A later key overwrites an earlier one.
rt::Result<rt::AnyMap> Decode(const rt::Bytes& data);

// Flattens nested maps to keys joined with "." and lower-cased, then
// writes "key = value" lines in byte order of the keys, values as text,
// both escaped as properties text requires.
rt::Result<rt::Bytes> Encode(const rt::AnyMap& data);

// Decode, then the map as JSON text.
rt::Result<rt::Bytes> ToJson(const rt::Bytes& data);

}  // namespace yproperties
