/*
 * Maps driver names to shared drivers in one process-wide table that starts out with the built-in
 * adapters. Register and LookupDriver both reach it through TheRegistry and hold its mutex while
 * they touch the map.
 */
#include <map>
#include <mutex>

#include "database/ysql/clickhouse_driver.h"
#include "database/ysql/driver.h"
#include "database/ysql/mysql_driver.h"
#include "database/ysql/odbc_driver.h"
#include "database/ysql/pg_driver.h"
#include "database/ysql/sqlite_driver.h"

namespace ysql {

namespace {

struct Registry {
  std::mutex mu;
  std::map<std::string, std::shared_ptr<Driver>, std::less<>> drivers;
};

// The language runs the initializer of a local static once, even when several threads make the
// first call together.
Registry& TheRegistry() {
  // Made on first use with the SQLite adapter in it; never destroyed.
  static Registry* r = [] {
    auto* reg = new Registry();
    reg->drivers["sqlite"] = NewSqliteDriver();
    reg->drivers["mysql"] = NewMysqlDriver();
    reg->drivers["postgres"] = NewPgDriver();
    reg->drivers["sqlserver"] = NewOdbcDriver(OdbcDialect::kSqlServer);
    reg->drivers["oracle"] = NewOdbcDriver(OdbcDialect::kOracle);
    reg->drivers["clickhouse"] = NewClickhouseDriver();
    return reg;
  }();
  return *r;
}

}  // namespace

void Register(const std::string& wireName, std::shared_ptr<Driver> driver) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mu);
  // A name already present gets the new driver, built-in names included.
  r.drivers[wireName] = std::move(driver);
}

std::shared_ptr<Driver> LookupDriver(const std::string& wireName) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mu);
  auto it = r.drivers.find(wireName);
  // The pointer is copied under the lock, so the caller's driver stays alive even if its name is
  // registered anew.
  return it == r.drivers.end() ? nullptr : it->second;
}

}  // namespace ysql
