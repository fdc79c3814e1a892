// The SQLite adapter, registered as "sqlite": sources as
// sqlite_source.h reads them, connections on the file they name.
#pragma once

#include <cstddef>
#include <memory>

#include "database/ysql/driver.h"

namespace ysql {

std::shared_ptr<Driver> NewSqliteDriver();

// Prepared statements each SQLite connection keeps for reuse.
inline constexpr std::size_t kSqliteStmtCacheSize = 64;

}  // namespace ysql
