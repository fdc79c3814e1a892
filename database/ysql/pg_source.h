// The source of the PostgreSQL adapter: libpq's key-value form, pairs
// "key=value" apart by blanks; a value may be quoted with apostrophes, and a
// backslash takes the next character as it is, in either form.
//
//   auto [s, err] = ysql::ParsePgSource("user=yx password='a b\\'c' dbname=shop search_path=app");
//   s.Get("password");  // "a b'c"
//   s.String();         // the source again: user=yx password='a b\'c' dbname=shop search_path=app
//   ysql::PgSourceValue("a b");  // "'a b'": a value as it goes into a source
//
// A key given twice takes its last value. Keys that libpq does not know
// (search_path, timezone, any other) become session settings of every
// connection ("-c key=value" in libpq's "options").
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/rt/error.h"

namespace ysql {

struct PgSource {
  // Every pair in source order, repeated keys included.
  std::vector<std::pair<std::string, std::string>> pairs;

  // The last value of key, or empty.
  std::string Get(std::string_view key) const;
  // The source in its plain form: ParsePgSource of it gives these pairs again.
  std::string String() const;
};

// Reads a source; a key without "=", an empty key or an open quote is an
// error naming the place.
rt::Result<PgSource> ParsePgSource(std::string_view source);

// value as it is written into a source: unchanged when it is plain (not
// empty, without blanks, apostrophes or backslashes), else between
// apostrophes with a backslash before each apostrophe and backslash.
std::string PgSourceValue(std::string_view value);

}  // namespace ysql
