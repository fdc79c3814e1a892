/*
 * Checks how a statement's result reports its affected count and insert id when it is empty, wraps
 * an execution result, carries a count of its own, or wraps errors. The plain accessors hand back
 * a value with an error, while the Must forms raise that error behind the accessor's name.
 */
#include "database/ydb/sql_result.h"

#include <gtest/gtest.h>

#include "errors/yerror/yerror.h"
#include "internal/testutil/testutil.h"

namespace {

// Both halves carry the error, so the count and the insert id can each be seen to fail.
ysql::Result Failing() {
  const rt::error err = yerror::New("not supported");
  return ysql::Result(ysql::ExecResult{{0, err}, {0, err}});
}

TEST(SqlResult, RowsAffectedAndInsertId) {
  EXPECT_EQ(ydb::SqlResult{.Affected = 7}.RowsAffected().value, 7);
  const ydb::SqlResult empty;
  EXPECT_EQ(empty.RowsAffected().value, 0);
  EXPECT_EQ(empty.RowsAffected().err, nullptr);
  EXPECT_EQ(empty.LastInsertId().value, 0);
  EXPECT_EQ(empty.LastInsertId().err, nullptr);
  const ydb::SqlResult one{.Result = ysql::Result(ysql::ExecResult{{3, nullptr}, {42, nullptr}})};
  EXPECT_EQ(one.RowsAffected().value, 3);
  EXPECT_EQ(one.MustGetInsertId(), 42);
  // The summed count wins over the last statement's.
  const ydb::SqlResult summed{.Result = one.Result, .Affected = 9};
  // Affected replaces only the count: 9 hides the wrapped 3, while the insert id is still the
  // wrapped 42.
  EXPECT_EQ(summed.MustGetAffected(), 9);
  EXPECT_EQ(summed.LastInsertId().value, 42);
}

TEST(SqlResult, MustFormsRaiseTheWrappedError) {
  const ydb::SqlResult bad{.Result = Failing()};
  EXPECT_EQ(testutil::ErrorText(bad.RowsAffected().err), "not supported");
  EXPECT_EQ(testutil::PanicText([&] { (void)bad.MustGetAffected(); }), "sql.Result.RowsAffected failed: not supported");
  EXPECT_EQ(testutil::PanicText([&] { (void)bad.MustGetInsertId(); }), "sql.Result.LastInsertId failed: not supported");
}

}  // namespace
