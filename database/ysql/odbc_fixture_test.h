// Connections of the ODBC adapter through real drivers: psqlODBC on the
// PostgreSQL server that scripts/test started, and sqliteodbc on a file of
// the test's folder. unixODBC reads a driver list written into that folder,
// never the system's.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "database/ysql/driver.h"
#include "database/ysql/odbc_driver.h"
#include "internal/testutil/temp_folder.h"

namespace ysql {

// The driver libraries the tests name in their driver list.
struct OdbcLibraries {
  std::string postgres;  // psqlODBC, ANSI
  std::string sqlite;    // sqliteodbc for SQLite 3
  std::string freetds;
};
const OdbcLibraries& FindOdbcLibraries();

// unixODBC reads its driver list once per process: the tests share one,
// in a folder made on first use and removed when the process ends. It
// names "PostgreSQL", "SQLite3" and "FreeTDS", and no Oracle driver.
class OdbcFolder : public testutil::TempFolder {
 protected:
  // Points unixODBC at the shared driver list and an empty odbc.ini.
  void SetUp() override;

  // A connection of driver on source; a failure to connect fails the test.
  static std::unique_ptr<DriverConn> MustConnect(Driver& driver, const std::string& source);
};

// Which real driver a case runs on.
enum class OdbcBackend { kPostgres, kSqlite };

class OdbcDriverTest : public OdbcFolder, public ::testing::WithParamInterface<OdbcBackend> {
 protected:
  void SetUp() override;

  // The connection string of the backend; empty when its server is
  // missing (the test is then skipped or failed by ServerLink).
  std::string ConnectionString() const;
  // A connection with statements in marks' placeholders.
  std::unique_ptr<DriverConn> Open(OdbcDialect marks = OdbcDialect::kPlain);
  // A connection with a fresh table name (dropped first) of the given
  // column definitions, kinds written as "{int}" and so on (TypeFor).
  std::unique_ptr<DriverConn> OpenWithTable(const std::string& name, const std::string& columns,
                                            OdbcDialect marks = OdbcDialect::kPlain);
  // The backend's column type for a kind ("int", "text", "real", "bytes",
  // "time", "bool", "long" for long texts).
  std::string TypeFor(const std::string& kind) const;

  static void MustExec(DriverConn& conn, const std::string& sql, const Values& args = {});
  // The rows of a query, each value as the adapter gave it.
  static std::vector<Values> MustQuery(DriverConn& conn, const std::string& sql, const Values& args = {});

  std::string pg_link_;
  bool skipped_ = false;
};

}  // namespace ysql
