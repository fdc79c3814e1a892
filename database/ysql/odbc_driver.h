// The ODBC adapter over the platform's driver manager (unixODBC, or the
// system's own on Windows), registered as "sqlserver" (FreeTDS's driver) and
// "oracle" (an Oracle ODBC driver the user installs); each reads its
// dialect's source (odbc_source.h) and turns its numbered placeholders back
// into "?" (odbc_placeholders.h).
//
//   auto [pool, err] = ysql::Pool::Open("sqlserver", "user id=sa;password=p;server=db;port=1433;database=shop");
//
// Arguments are bound by position, column types are the drivers'
// SQL_DESC_TYPE_NAME in capitals, a transaction turns autocommit off until
// it ends, and a context's end cancels the running call with SQLCancel. A
// failed call's error is a ServerError with the driver's own error number
// and the text "<dialect>: <what>: SQLSTATE: message; ..." without the
// password. A connection leaves no last insert id.
#pragma once

#include <memory>

#include "database/ysql/driver.h"

namespace ysql {

enum class OdbcDialect {
  // Statements use "?" already.
  kPlain,
  kSqlServer,
  kOracle,
};

// The adapter of a dialect (not kPlain), reading that dialect's source.
std::shared_ptr<Driver> NewOdbcDriver(OdbcDialect dialect);

// The adapter on a source that is an ODBC connection string as it is, with
// the placeholders of marks; for connections that no dialect names.
std::shared_ptr<Driver> NewOdbcConnectionStringDriver(OdbcDialect marks);

}  // namespace ysql
