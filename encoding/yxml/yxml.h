// XML text as maps: read with pugixml (no document type processing, the
// declared encoding converted first) into maps of text, and written from
// maps, "-name" keys as attributes and "#text" as an element's text.
//
//   auto [json, err] = yxml::ToJson(rt::BytesOf("<doc a=\"1\"><b>x</b><b>y</b></doc>"));
//   // {"doc":{"-a":"1","b":["x","y"]}}
//   auto [xml, err2] = yxml::Encode(rt::AnyMap{{"a", 1}, {"b", 2}});
//   // "<doc><a>1</a><b>2</b></doc>"
#pragma once

#include <string_view>

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace yxml {

// The map as XML. The root element is the map's one key when it has one and
// no root tag is given (unless that key holds a list with an item that is
// not a map), else the root tag given, else "doc". Keys in byte order;
// values as text.
rt::Result<rt::Bytes> Encode(const rt::AnyMap& m, std::string_view root = "");
// The same with a tab per level and each element on a line of its own.
rt::Result<rt::Bytes> EncodeWithIndent(const rt::AnyMap& m, std::string_view root = "");

// The document element as the one key of a map: attributes under "-name",
// children under their names (repeated ones as a list), an element's
// trimmed text as its value, or under "#text" beside attributes or
// children; every value is text. Then that map as JSON text.
rt::Result<rt::Bytes> ToJson(const rt::Bytes& data);

}  // namespace yxml
