// The MySQL adapter (wire name "mysql") over libmariadb, which speaks to
// MySQL, MariaDB and TiDB. The source is described in mysql_source.h.
// Statements with arguments run as server-side prepared statements from a
// per-connection cache of kMysqlStmtCacheSize (least recently used out);
// statements without arguments through the text protocol. Results are
// read whole when the statement runs. A cancel sends "KILL QUERY" on a
// side connection and gives the connection up.
#pragma once

#include <cstddef>
#include <memory>

#include "database/ysql/driver.h"

namespace ysql {

inline constexpr std::size_t kMysqlStmtCacheSize = 64;

std::shared_ptr<Driver> NewMysqlDriver();

}  // namespace ysql
