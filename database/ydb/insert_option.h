// The forms of an insert and the options DoInsert takes.
//
//   ydb::DoInsertOption opt{};
//   opt.InsertOption = ydb::InsertOptionSave;   // INSERT ... ON DUPLICATE KEY UPDATE
//   opt.BatchCount = 100;                       // at most 100 rows per statement
//   auto [res, err] = db->DoInsert(ctx, nullptr, "user", rows, opt);
#pragma once

#include <string>
#include <string_view>

#include "database/ydb/config.h"
#include "internal/rt/any.h"
#include "internal/rt/scalar.h"

namespace ydb {

// The statement an insert sends.
struct InsertOption : rt::Named<rt::Int> {
  YX_NAMED_TYPE("InsertOption", kPkgPath);
};
inline const InsertOption InsertOptionDefault{0};  // INSERT
inline const InsertOption InsertOptionReplace{1};  // REPLACE
inline const InsertOption InsertOptionSave{2};     // INSERT ... ON DUPLICATE KEY UPDATE
inline const InsertOption InsertOptionIgnore{3};   // INSERT IGNORE

// The statement word of an option; any unknown option writes "INSERT".
std::string_view InsertOptionWord(InsertOption option);

struct DoInsertOption {
  // The whole text of the on-duplicate assignments; wins over the map.
  std::string OnDuplicateStr;
  // Column to new value: a Raw value is written as it is, any other value
  // names the column whose inserted value is taken.
  rt::AnyMap OnDuplicateMap;
  ydb::InsertOption InsertOption = InsertOptionDefault;
  // Rows per statement; 0 puts all rows of one column set in one statement.
  rt::Int BatchCount = 0;
};

}  // namespace ydb
