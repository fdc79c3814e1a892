// The steps that the generators reading database tables share: the runs
// from the configuration, the database object of a link, the table list
// and the new table names. Each generator reports failures with its own
// messages.
//
//   gendao::ForEachRun(ctx, "yxcli.gen.dao", [&](rt::Int index) {
//     CGenDaoInput run = gendao::RunInput(ctx, in, "yxcli.gen.dao", index);
//     auto [db, err] = gendao::LinkDatabase(ydb::ConfigNode{.Link = run.Link});
//     auto [tables, terr] = gendao::RunTables(*db, run.Tables, run.TablesEx);
//     rt::Strings names = gendao::NewTableNames(tables, run.RemovePrefix, run.Prefix);
//   });
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "database/ydb/config.h"
#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/slice.h"
#include "internal/rt/value.h"

namespace ydb {
class DB;
}

namespace cmd::gendao {

// Calls run once per element, with its index, when the configuration has
// data and the value at node is a list (an empty list: no call); otherwise
// once with index -1.
void ForEachRun(const rt::Context& ctx, std::string_view node, const std::function<void(rt::Int index)>& run);

// Fills the record from the configuration element "<node>.<index>": keys
// of the element replace the record's values, other fields keep theirs.
// Nothing happens for index -1. A filling error ends the process with
// "invalid configuration of \"<node>\": <error>".
void FillRunInput(const rt::Context& ctx, std::string_view node, rt::Int index, const rt::Value& record);

// A copy of the handler's input filled for the run of index.
template <class Input>
Input RunInput(const rt::Context& ctx, const Input& in, std::string_view node, rt::Int index) {
  Input copy = in;
  FillRunInput(ctx, node, index, rt::Value::AddrOf(&copy));
  return copy;
}

// Registers a new configuration group, named by the current Unix time in
// nanoseconds, holding the node, and returns that group's database object.
rt::Result<rt::Ptr<ydb::DB>> LinkDatabase(const ydb::ConfigNode& node);

// The comma-separated names of the list, trimmed, empty ones dropped, in
// order; a name given twice stays twice.
rt::Strings SplitNames(std::string_view list);

// The tables of a run: those of the tables list in its order or, when it is
// empty, every table of the database's default schema; then for each name
// of the excluded list the first equal entry is removed. The error is the
// database's.
rt::Result<rt::Strings> RunTables(ydb::DB& db, std::string_view tables, std::string_view tables_ex);

// The new name of each table: each of the comma-separated prefixes to
// remove, in list order, is taken once from the front of the name as
// reduced so far when it starts with it; then prefix goes in front.
rt::Strings NewTableNames(const rt::Strings& tables, std::string_view remove_prefix, std::string_view prefix);

// Drops, with a printed "table \"<T>\" has an empty name after prefix
// removal, skipped", every table whose new name is empty; the two lists
// stay parallel.
void DropEmptyNames(rt::Strings& tables, rt::Strings& new_names);

// The error naming the first two tables whose keys are equal (a key is
// what a new name becomes where two tables may not meet: a file or type
// name) and that key; nil when every key differs.
rt::error FindSharedName(const rt::Strings& tables, const rt::Strings& keys);

}  // namespace cmd::gendao
