// The PostgreSQL adapter over libpq, registered as "postgres": sources as
// pg_source.h reads them, values as pg_value.h gives them; a statement
// stops on its context's end through libpq's cancel request.
//
//   auto [pool, err] = ysql::Pool::Open("postgres", "user=yx password=yx_pass host=127.0.0.1 port=15432 dbname=yx_test");
//
// A server error is a ServerError whose code is the SQLSTATE when it is all
// digits ("23505" gives 23505), else 0; its text carries the SQLSTATE.
#pragma once

#include <memory>

#include "database/ysql/driver.h"

namespace ysql {

std::shared_ptr<Driver> NewPgDriver();

}  // namespace ysql
