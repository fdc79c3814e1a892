// Values of the PostgreSQL adapter by type OID: the type names and scan
// types of result columns, the decoding of result text, and statement
// arguments as libpq takes them.
//
//   ysql::PgTypeName(23);                                     // "INT4"
//   ysql::PgDecode(16, "f");                                  // false
//   ysql::PgDecode(17, "\\x0001");                            // bytes 0, 1
//   auto [params, err] = ysql::PgParams::From({std::int64_t(7)});  // "7", as text
//
// Arguments go as text, except bytes, which go binary as bytea. Results
// come as text and are decoded: bool as a flag, integers, floats, bytea to
// its bytes, dates and timestamps to time points, everything else (numeric,
// arrays, interval, json) as its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/ysql/value.h"
#include "internal/rt/error.h"
#include "internal/rt/type.h"

namespace ysql {

using PgOid = unsigned int;

// The upper-case catalogue name of a built-in type ("INT4", "_INT8",
// "TIMESTAMPTZ"), or empty when the table does not hold it.
std::string PgTypeName(PgOid oid);
// The program type values of the type scan into.
const rt::Type* PgScanType(PgOid oid);
// The value of a result cell given as text.
Value PgDecode(PgOid oid, std::string_view text);

// Statement arguments in libpq's form; the arrays point into texts.
struct PgParams {
  std::vector<std::string> texts;
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  std::vector<PgOid> types;

  // A text with a NUL byte is an error naming the argument, since
  // PostgreSQL text cannot hold one (bytes can).
  static rt::Result<PgParams> From(const Values& args);
  PgParams() = default;
  PgParams(PgParams&&) = default;
  PgParams& operator=(PgParams&&) = default;
  // A copy would point into the texts of the original.
  PgParams(const PgParams&) = delete;
  PgParams& operator=(const PgParams&) = delete;
  int Count() const { return static_cast<int>(values.size()); }
};

}  // namespace ysql
