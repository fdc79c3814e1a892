// The steps of the reads by SQL text that follow the choice of the link,
// shared by the database object and the transaction.
#pragma once

#include <string>
#include <string_view>

#include "container/yvar/yvar.h"
#include "database/ydb/record.h"
#include "database/ydb/result.h"
#include "internal/reflection/reflection.h"
#include "internal/rt/error.h"
#include "util/yconv/yconv.h"

namespace ydb::detail {

// What GetScan fills a target from: every row, or the first.
enum class ScanForm { kList, kRecord };
// The kinds of a scan target: its own, and the one reached through its
// references; the target's type name.
struct ScanTarget {
  reflection::OriginTypeAndKindOutput kinds;
  std::string type_name;
};
ScanTarget ScanTargetOf(const yconv::Pointer& pointer);
// The form for the target: a list or a record through a pointer; an error
// of code CodeInvalidParameter for anything else.
rt::Result<ScanForm> ScanFormOf(const yconv::Pointer& pointer);
// Fills a list target from every row.
rt::error ScanList(const Result& result, const yconv::Pointer& pointer);

// The first value of the record in column order; an empty Var when the
// record is empty.
yvar::Var FirstValue(const Record& record);
// Every record's value of the first record's first column.
yvar::Vars FirstColumn(const Result& result);
// The first record; an empty one when there is none.
Record FirstRecord(const Result& result);

// The statement that counts the rows sql reads: a plain count is kept,
// a single selected expression is counted in place, anything else is
// counted as a derived table.
std::string CountStatement(std::string_view sql);

}  // namespace ydb::detail
