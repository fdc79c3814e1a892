/*
 * Runs the recording adapter underneath a ysql::Pool and checks which operations reach it and in
 * what order. The Recording tests put it over SQLite, so the statements really run, and compare
 * the whole list of calls at the end. The Scripted tests need no database: answers pushed
 * beforehand are used up in order by exec and query, and the tests check what the pool makes of
 * them, errors included. Each test registers a wire name of its own, because a later registration
 * under the same name replaces the earlier one.
 */
#include "database/ysql/ysqltest/ysqltest.h"

#include <gtest/gtest.h>

#include "database/ysql/ysql.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"

namespace ysqltest {
namespace {

using ysql::Value;
using ysql::Values;

class Recording : public testutil::TempFolder {};

TEST_F(Recording, PassesOnToSqliteAndRecordsWhatRan) {
  auto rec = Recorder::Register("rec-sqlite");
  auto [pool, err] = ysql::Pool::Open("rec-sqlite", At("a.db"));
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  const rt::Context ctx;
  ASSERT_EQ(pool->ExecContext(ctx, "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)").err, nullptr);
  // The quote in the argument shows that values travel beside the statement text: the text is
  // recorded with its "?" and the argument comes back unchanged.
  auto [res, xerr] = pool->ExecContext(ctx, "INSERT INTO t(name) VALUES(?)", {"it's"});
  ASSERT_EQ(xerr, nullptr);
  EXPECT_EQ(res.LastInsertId().value, 1);
  auto [tx, berr] = pool->BeginTx(ctx);
  ASSERT_EQ(berr, nullptr);
  auto [stmt, perr] = tx->PrepareContext(ctx, "SELECT name FROM t WHERE id=?");
  ASSERT_EQ(perr, nullptr);
  Values row;
  ASSERT_EQ(stmt->QueryRowContext(ctx, {1})->Scan(row), nullptr);
  EXPECT_EQ(row, Values{std::string("it's")});
  ASSERT_EQ(tx->Commit(), nullptr);
  // No row has id 2, so the error comes out of Scan; the query itself ran and is recorded all the
  // same.
  EXPECT_EQ(pool->QueryRowContext(ctx, "SELECT id FROM t WHERE id=?", {2})->Scan(row), ysql::ErrNoRows());

  // Order and content must match exactly, so an extra prepare for the direct calls would fail
  // here. Integer arguments arrive as std::int64_t, and a run of the prepared statement is
  // recorded as a query with the statement's text.
  const std::vector<Call> want = {
      {"exec", "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)", {}},
      {"exec", "INSERT INTO t(name) VALUES(?)", {std::string("it's")}},
      {"begin", "", {}},
      {"prepare", "SELECT name FROM t WHERE id=?", {}},
      {"query", "SELECT name FROM t WHERE id=?", {std::int64_t(1)}},
      {"commit", "", {}},
      {"query", "SELECT id FROM t WHERE id=?", {std::int64_t(2)}},
  };
  EXPECT_EQ(rec->Calls(), want);
}

TEST_F(Recording, APoolStatementIsPreparedOnceOnEachConnectionItRunsOn) {
  auto rec = Recorder::Register("rec-stmt");
  auto [pool, err] = ysql::Pool::Open("rec-stmt", At("a.db"));
  ASSERT_EQ(err, nullptr);
  const rt::Context ctx;
  auto [stmt, perr] = pool->PrepareContext(ctx, "SELECT ?");
  ASSERT_EQ(perr, nullptr);
  // The first connection stays busy with these rows, so the next run gets
  // a second one.
  auto [held, qerr] = stmt->QueryContext(ctx, {1});
  ASSERT_EQ(qerr, nullptr);
  Values row;
  ASSERT_EQ(stmt->QueryRowContext(ctx, {2})->Scan(row), nullptr);
  EXPECT_EQ(row, Values{std::int64_t(2)});
  // The second connection is free again and already has the statement, so this run adds a query
  // but no third prepare.
  ASSERT_EQ(stmt->QueryRowContext(ctx, {3})->Scan(row), nullptr);
  EXPECT_EQ(held->Close(), nullptr);
  EXPECT_EQ(pool->Stats().Opened, 2);
  const std::vector<Call> want = {
      {"prepare", "SELECT ?", {}},
      {"query", "SELECT ?", {std::int64_t(1)}},
      {"prepare", "SELECT ?", {}},
      {"query", "SELECT ?", {std::int64_t(2)}},
      {"query", "SELECT ?", {std::int64_t(3)}},
  };
  EXPECT_EQ(rec->Calls(), want);
}

TEST(Scripted, AnswersFromTheScript) {
  auto rec = Recorder::RegisterScripted("rec-script");
  auto [pool, err] = ysql::Pool::Open("rec-script", "anything");
  ASSERT_EQ(err, nullptr);
  const rt::Context ctx;
  rec->Push(ScriptRows{{{"name", "String", rt::TypeOf<std::string>()}}, {{std::string("a")}, {std::string("b")}}});
  // The exec itself succeeds with 3 rows affected; the error belongs to the insert id alone and
  // shows only when LastInsertId is asked for.
  rec->Push(ScriptResult{{3, nullptr}, {0, rt::NewError("no insert id here")}});
  const rt::error refused = std::make_shared<ysql::ServerError>(60, "Table x doesn't exist", "[60]Table x doesn't exist");
  rec->Push(refused);

  auto [rows, qerr] = pool->QueryContext(ctx, "SELECT name FROM tables", {});
  ASSERT_EQ(qerr, nullptr);
  auto [types, terr] = rows->ColumnTypes();
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(types[0].DatabaseTypeName(), "String");
  std::vector<Values> got;
  while (rows->Next()) got.push_back(rows->Current());
  EXPECT_EQ(got, (std::vector<Values>{{std::string("a")}, {std::string("b")}}));
  auto [res, xerr] = pool->ExecContext(ctx, "ALTER TABLE x DELETE WHERE id=?", {5});
  ASSERT_EQ(xerr, nullptr);
  EXPECT_EQ(res.RowsAffected().value, 3);
  EXPECT_EQ(testutil::ErrorText(res.LastInsertId().err), "no insert id here");
  EXPECT_EQ(pool->ExecContext(ctx, "DROP TABLE x").err, refused);
  // Three calls for three answers: the server's refusal was not tried again, unlike a bad
  // connection.
  EXPECT_EQ(rec->Calls().size(), 3u);
  EXPECT_EQ(rec->Calls()[1], (Call{"exec", "ALTER TABLE x DELETE WHERE id=?", {std::int64_t(5)}}));
}

TEST(Scripted, ALaterRegistrationReplacesAnEarlierOne) {
  auto first = Recorder::RegisterScripted("rec-again");
  auto second = Recorder::RegisterScripted("rec-again");
  auto [pool, err] = ysql::Pool::Open("rec-again", "x");
  ASSERT_EQ(err, nullptr);
  // Nothing was pushed, so the exec gets an empty result without an error.
  EXPECT_EQ(pool->ExecContext(rt::Context(), "SELECT 1").err, nullptr);
  EXPECT_TRUE(first->Calls().empty());
  EXPECT_EQ(second->Calls().size(), 1u);
}

TEST(Scripted, ABadConnectionIsTriedOnceMoreOnAFreshOne) {
  auto rec = Recorder::RegisterScripted("rec-bad");
  auto [pool, err] = ysql::Pool::Open("rec-bad", "anything");
  ASSERT_EQ(err, nullptr);
  rec->Push(ysql::ErrBadConn());
  // The first try uses up the one bad answer; the second finds the script empty and succeeds. That
  // makes two connections opened, of which only the second is kept.
  EXPECT_EQ(pool->ExecContext(rt::Context(), "SELECT 1").err, nullptr);
  EXPECT_EQ(pool->Stats().Opened, 2);
  EXPECT_EQ(pool->Stats().OpenConnections, 1);

  rec->Push(ysql::ErrBadConn());
  rec->Push(ysql::ErrBadConn());
  EXPECT_EQ(pool->ExecContext(rt::Context(), "SELECT 1").err, ysql::ErrBadConn());
  // Two calls from each ExecContext: the layer stops after the second failure and hands the error
  // on.
  EXPECT_EQ(rec->Calls().size(), 4u);
  // The idle one failed, then one new one; neither was kept.
  EXPECT_EQ(pool->Stats().Opened, 3);
  EXPECT_EQ(pool->Stats().OpenConnections, 0);
}

}  // namespace
}  // namespace ysqltest
