// The values that travel between the program and a database: statement
// arguments going in and column values coming out.
//
//   auto [v, err] = ysql::ToValue(rt::Any(rt::Int(7)), 1);  // std::int64_t 7
//   ysql::IsNull(ysql::Value{});                             // true
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/record.h"
#include "internal/rt/slice.h"
#include "os/ytime/std_time.h"

namespace ysql {

// A decimal number kept as its text, as ClickHouse sends and takes it.
struct Decimal {
  YX_RECORD(Decimal, "github.com/yondo/yx/database/ysql");
  YX_FIELD(Text, "", std::string);
  friend bool operator==(const Decimal&, const Decimal&) = default;
};

// A UUID as its 16 bytes.
struct Uuid {
  YX_RECORD(Uuid, "github.com/yondo/yx/database/ysql");
  YX_FIELD(Bytes, "", std::array<std::uint8_t, 16>);
  friend bool operator==(const Uuid&, const Uuid&) = default;
};

using Null = std::monostate;
using Value = std::variant<Null, bool, std::int64_t, std::uint64_t, double, std::string, rt::Bytes,
                           ytime::StdTime, Decimal, Uuid>;
using Values = std::vector<Value>;

inline bool IsNull(const Value& v) { return std::holds_alternative<Null>(v); }

// The one conversion of a program value into a database value: named types
// over scalars by their underlying kind, pointers followed, a nil pointer (or
// nil itself) as null. Any other kind fails with an error naming the
// argument's position (from 1) and its Go type.
rt::Result<Value> ToValue(const rt::Any& arg, std::size_t position);
rt::Result<Values> ToValues(const rt::AnyList& args);

}  // namespace ysql
