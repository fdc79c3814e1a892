// INI text: sections of key = value lines, read into a map of section name
// to a map of key to text, and written back from such a map.
//
//   auto [m, err] = yini::Decode(rt::BytesOf("[db]\nhost = 127.0.0.1\n"));
//   // m: {"db": {"host": "127.0.0.1"}}
//   auto [text, err2] = yini::Encode(m);    // "[db]\nhost=127.0.0.1\n"
//   auto [json, err3] = yini::ToJson(rt::BytesOf("[db]\nport=3306"));  // {"db":{"port":"3306"}}
#pragma once

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/slice.h"

namespace yini {

// Reads the text line by line: blank lines and lines starting with ";" or
// "#" are skipped, a line whose first "[" stands before its first "]" (at
// index 2 or more) opens that section, a line with "=" inside a section is
// a key, cut at the first "=", both sides trimmed. Lines before the first
// section are dropped; a section that comes back after another one starts
// again. Text without any section fails.
rt::Result<rt::AnyMap> Decode(const rt::Bytes& data);

// Writes the top-level entries that are not sections as "key=value" lines
// first, then each section (an entry holding a map of text keys) as
// "[name]" with its "key=value" lines; names and keys in byte order, values
// in their default text form.
rt::Result<rt::Bytes> Encode(const rt::AnyMap& data);

// Decode, then the map as JSON text.
rt::Result<rt::Bytes> ToJson(const rt::Bytes& data);

}  // namespace yini
