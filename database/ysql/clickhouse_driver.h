// The ClickHouse adapter (wire name "clickhouse") over the server's HTTP
// interface with libcurl; the source is described in clickhouse_source.h.
// Each statement is one POST with basic authentication. Arguments become
// literals in the text on the client (clickhouse_literal.h), since the
// server takes no parameters over HTTP; results come as
// TabSeparatedWithNamesAndTypes (clickhouse_tsv.h). Begin opens a batch
// on the client (clickhouse_batch.h), not a transaction of the server;
// queries and other statements inside it run at once. Ping runs
// "SELECT 1" with the credentials (the server's /ping does not
// authenticate). A server exception is a ServerError with its code
// (clickhouse_error.h). Writes report no counts: rows affected are 0, and
// there is no last insert id.
//
//   auto [pool, err] = ysql::Pool::Open("clickhouse", "clickhouse://yx:yx_pass@127.0.0.1:8123/yx_test");
#pragma once

#include <memory>

#include "database/ysql/driver.h"

namespace ysql {

std::shared_ptr<Driver> NewClickhouseDriver();

}  // namespace ysql
