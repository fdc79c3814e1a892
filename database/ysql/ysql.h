// The connection layer to SQL databases: pools opened by adapter name and
// source, statements with deadlines and cancellation, transactions,
// prepared statements, rows with column names and types, and write results.
//
//   auto [pool, err] = ysql::Pool::Open("sqlite", "/data/a.db?_pragma=busy_timeout(5000)");
//   pool->SetMaxOpenConns(4);
//   auto [res, xerr] = pool->ExecContext(ctx, "INSERT INTO t(name) VALUES(?)", {"x"});
//   auto [id, ierr] = res.LastInsertId();
//   ysql::Values row;
//   rt::error e = pool->QueryRowContext(ctx, "SELECT name FROM t WHERE id=?", {id})->Scan(row);
//   if (e == ysql::ErrNoRows()) ...
//
// Adapters implement driver.h and register with ysql::Register; "sqlite"
// is there from the start.
#pragma once

#include "database/ysql/driver.h"
#include "database/ysql/errors.h"
#include "database/ysql/pool.h"
#include "database/ysql/result.h"
#include "database/ysql/rows.h"
#include "database/ysql/stmt.h"
#include "database/ysql/tx.h"
#include "database/ysql/value.h"
