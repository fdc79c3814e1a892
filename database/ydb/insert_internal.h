// The steps of an insert that a driver's own insert forms share with the
// core's: rows grouped by column set, and one group sent in batches.
//
//   auto [groups, err] = ydb::detail::GroupRowsByColumns(*core, ctx, "user", rows);
//   for (const auto& g : groups)
//     ydb::detail::InsertBatches(*core->db(), ctx, link, "INSERT OR REPLACE",
//                                core->QuotePrefixTableName("user"), g, "", 100);
#pragma once

#include <string_view>
#include <vector>

#include "database/ydb/db.h"

namespace ydb::detail {

// Rows that carry the same columns of the table, in the table's order.
struct InsertGroup {
  rt::Strings columns;
  rt::Slice<rt::AnyMap> rows;
};

// The rows grouped by the set of their keys that are columns of the table,
// groups in the order their first row appears. A row with no such key
// fails the whole call (code CodeMissingParameter), before anything is sent.
rt::Result<std::vector<InsertGroup>> GroupRowsByColumns(Core& core, const rt::Context& ctx, std::string_view table,
                                                        const rt::Slice<rt::AnyMap>& list);

// Sends the group as "<word> INTO <table>(<columns>) VALUES(...),... <clause>"
// statements of at most batchCount rows (all rows when it is 0) through
// db's DoExec; a Raw value is written as its text. The result holds the
// last statement's result and the rows affected summed.
rt::Result<SqlResult> InsertBatches(DB& db, const rt::Context& ctx, const LinkPtr& link, std::string_view word,
                                    std::string_view quotedTable, const InsertGroup& group, std::string_view clause,
                                    rt::Int batchCount);

}  // namespace ydb::detail
