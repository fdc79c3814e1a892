// The errors of the ClickHouse server as its HTTP interface sends them:
// a body "Code: N, e.displayText() = DB::Exception: message, e.what() = ..."
// (18.16 sends no header with the code).
//
//   auto e = ysql::ParseClickhouseError("Code: 193, e.displayText() = DB::Exception: Wrong password for user yx, e.what() = DB::Exception\n");
//   e->code;     // 193
//   e->message;  // "Wrong password for user yx"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/rt/error.h"

namespace ysql {

struct ClickhouseException {
  std::int64_t code = 0;
  std::string message;
};

// The exception of a body that starts with "Code: " and a number (after
// blanks), or none.
std::optional<ClickhouseException> ParseClickhouseError(std::string_view body);

// The error of a failed request: a ServerError with the exception's code
// and message, text "clickhouse: code N: message"; else a plain error with
// the HTTP status and the body.
rt::error ClickhouseResponseError(long status, std::string_view body);

}  // namespace ysql
