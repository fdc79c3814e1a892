// The diagnostics of an ODBC call as an error: "SQLSTATE: message" for each
// record the driver left, joined by "; ", after what failed.
#pragma once

#include <sql.h>

#include <string>
#include <string_view>

#include "internal/rt/error.h"

namespace ysql::odbc {

struct Diagnostics {
  std::string text;         // "08001: [unixODBC]...; 01000: ..."
  std::string first_state;  // the SQLSTATE of the first record
  SQLINTEGER native = 0;    // the first record's own error number
};

Diagnostics ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle);

inline bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The error of a failed call: a ServerError with the first record's own
// number, its text "<dialect>: <what>: <diagnostics>", and every
// occurrence of secret (when not empty) masked.
rt::error DiagError(std::string_view dialect, std::string_view what, Diagnostics d, SQLRETURN rc,
                    std::string_view secret = {});
inline rt::error DiagError(std::string_view dialect, std::string_view what, SQLSMALLINT type, SQLHANDLE handle,
                           SQLRETURN rc, std::string_view secret = {}) {
  return DiagError(dialect, what, ReadDiagnostics(type, handle), rc, secret);
}

// Whether a SQLSTATE says the connection is gone.
inline bool ConnectionLost(std::string_view state) { return state.substr(0, 2) == "08"; }

}  // namespace ysql::odbc
