// The database layer's ground floor: configuration groups of nodes, link
// strings, the driver registry, database objects per group and their
// pools per node, and the shared cache of table columns.
//
//   ydb::ConfigNode node{};
//   node.Link = "mysql:root:secret@tcp(127.0.0.1:3306)/test";
//   ydb::AddConfigNode("default", node);              // parsed into its fields
//   auto [db, err] = ydb::Instance();                 // the group's shared object
//   auto [pool, perr] = db->Master();                 // opened once per node
//   auto [fields, ferr] = db->TableFields(ctx, "user");  // read once per table
//   auto [rows, qerr] = db->Query(ctx, "SELECT * FROM user WHERE id IN(?)", {rt::Slice<rt::Int>{1, 2}});
//   auto [res, xerr] = db->Exec(ctx, "DELETE FROM user WHERE id=?", {7});  // res.RowsAffected()
//
// Drivers derive from ydb::DriverBase, supply Open and register with
// ydb::RegisterDriver in their own start-up (driver_conventions.h);
// "default" is there from the start.
#pragma once

#include "database/ydb/config.h"
#include "database/ydb/db.h"
#include "database/ydb/driver_conventions.h"
#include "database/ydb/args.h"
#include "database/ydb/format.h"
#include "database/ydb/helpers.h"
#include "database/ydb/quote.h"
#include "database/ydb/record.h"
#include "database/ydb/result.h"
#include "database/ydb/sql_result.h"
#include "database/ydb/schema.h"
#include "database/ydb/tx.h"
// Local kinds of column types and the conversion of read values and of
// data to be written.
#include "database/ydb/convert.h"
#include "database/ydb/local_type.h"
