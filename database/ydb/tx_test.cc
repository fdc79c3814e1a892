/*
 * Drives ydb transactions against a test database and checks each outcome by the calls that
 * reached the connection layer, by the rows left in table t, or by both. A test builds its group
 * with Table, which leaves the recorder empty, then runs closures through db->Transaction or steps
 * a handle by hand. The context handed to a closure ties later calls to its transaction, while
 * rt::Background() goes around it. Sent must be read before CountOf, because the count is itself a
 * recorded statement.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "container/yvar/yvar.h"
#include "database/ydb/commit_fixture_test.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"

namespace {

using testutil::ErrorText;

struct Item {
  YX_RECORD(Item, "example.com/app/model");
  YX_FIELD(Id, R"(orm:"id")", rt::Int);
  YX_FIELD(Name, R"(orm:"name")", std::string);
};

class Transactions : public ydbtest::CommitStep {
 protected:
  // Clearing the recorder last keeps the CREATE TABLE out of the sequences that Sent is compared
  // with. The group name is also the key for TXFromCtx, so a test must use the same one in both
  // places.
  rt::Ptr<ydb::DB> Table(const std::string& group) {
    rt::Ptr<ydb::DB> db = Build(group);
    MustExec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)");
    rec_->Clear();
    return db;
  }

  // What reached the connection layer since the last clear: "begin",
  // "commit" and "rollback", or the text of a statement.
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    for (const ysqltest::Call& call : rec_->Calls()) out.push_back(call.sql.empty() ? call.kind : call.sql);
    return out;
  }

  // The cast is unchecked, so it is valid only for handles whose object really is a TXCore.
  static ydb::TXCore& Core(const rt::Ptr<ydb::TX>& tx) { return *std::static_pointer_cast<ydb::TXCore>(tx.shared()); }

  // Makes a transaction body that adds one row and then returns result, so a test can have the
  // write succeed and still ask for a rollback. A failed insert returns its own error instead. The
  // closure copies id and result, so it may outlive this call.
  static ydb::TXFunc Insert(rt::Int id, rt::error result = nullptr) {
    return [id, result](const rt::Context& ctx, rt::Ptr<ydb::TX> tx) -> rt::error {
      if (auto r = tx->GetDB()->Exec(ctx, "INSERT INTO t(id) VALUES(?)", {id}); r.err) return r.err;
      return result;
    };
  }
};

// Five bodies insert the same row and end differently. A return without error must commit; a
// returned error or an exception must roll back and come out as the error of Transaction, not as
// an exception in the caller.
TEST_F(Transactions, TheFunctionsOutcomeCommitsOrRollsBack) {
  const rt::error own = yerror::NewCode(ycode::CodeNotFound, "no such user");
  struct Case {
    std::string name;
    std::function<void()> inside;  // after the insert
    rt::error returned;
    std::string text;  // of the error; empty for none
  };
  const std::vector<Case> cases = {
      {"returns none", [] {}, nullptr, ""},
      {"returns an error", [] {}, own, "no such user"},
      {"throws a text", [] { rt::Throw(rt::Any(std::string("boom"))); }, nullptr, "boom"},
      {"throws a standard exception", [] { throw std::runtime_error("boom"); }, nullptr, "boom"},
      {"throws an error with a stack", [&] { rt::Throw(rt::Any(own)); }, nullptr, "no such user"},
  };
  rt::Ptr<ydb::DB> db = Table("outcome");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round needs an empty table, since a committed row with id 1 would make the next insert
    // break the primary key.
    MustExec(db, "DELETE FROM t");
    rec_->Clear();
    const rt::error err = db->Transaction(rt::Background(), [&](const rt::Context& ctx, rt::Ptr<ydb::TX> tx) {
      rt::error ierr = Insert(1)(ctx, tx);
      EXPECT_EQ(ierr, nullptr) << ErrorText(ierr);
      c.inside();
      return c.returned;
    });
    const bool commits = c.text.empty();
    EXPECT_EQ(err ? ErrorText(err) : "", c.text);
    // Where the body supplied an error object, the result must compare equal to it; matching text
    // alone is not enough.
    if (c.returned || c.name == "throws an error with a stack") {
      EXPECT_EQ(err, own);
    }
    EXPECT_EQ(Sent(), (std::vector<std::string>{"begin", "INSERT INTO t(id) VALUES(?)", commits ? "commit" : "rollback"}));
    EXPECT_EQ(CountOf(db, "t"), commits ? 1 : 0);
  }
}

// Reaches one open transaction by three routes: the handle, a statement prepared on it, and db
// with the function's context. If one of them took another connection, its row would be missing
// from the counts of 3 below.
TEST_F(Transactions, StatementsRunOnTheTransactionsConnection) {
  rt::Ptr<ydb::DB> db = Table("pinned");
  rt::Context outer;
  rt::Ptr<ydb::TX> held;
  const rt::error err = db->Transaction(rt::Background(), [&](const rt::Context& ctx, rt::Ptr<ydb::TX> tx) {
    outer = ctx;
    held = tx;
    EXPECT_EQ(ydb::TXFromCtx(ctx, "pinned"), tx);
    EXPECT_EQ(db->Exec(ctx, "INSERT INTO t(id, name) VALUES(?, ?)", {1, "a"}).err, nullptr);
    EXPECT_EQ(tx->Exec("INSERT INTO t(id, name) VALUES(?, ?)", {2, "b"}).err, nullptr);
    auto [stmt, perr] = tx->Prepare("INSERT INTO t(id, name) VALUES(?, ?)");
    EXPECT_EQ(perr, nullptr) << ErrorText(perr);
    if (stmt) {
      EXPECT_EQ(stmt->Exec({3, "c"}).err, nullptr);
    }
    // The rows are the transaction's own until it commits.
    EXPECT_EQ(CountOf(db, "t"), 0);
    // The same three rows seen from inside, through the handle and through db with ctx, while the
    // count above without that context gives 0.
    EXPECT_EQ(tx->GetCount("SELECT id FROM t").value, 3);
    EXPECT_EQ(db->Query(ctx, "SELECT id FROM t").value.Len(), 3);

    auto [all, aerr] = tx->GetAll("SELECT id, name FROM t ORDER BY id");
    EXPECT_EQ(all.Len(), 3);
    auto [one, oerr] = tx->GetOne("SELECT name, id FROM t WHERE id=?", {2});
    EXPECT_EQ(one.Get("name")->String(), "b");
    auto [value, verr] = tx->GetValue("SELECT name FROM t WHERE id=?", {3});
    EXPECT_TRUE(value && value->String() == "c");
    Item item{};
    EXPECT_EQ(tx->GetStruct(&item, "SELECT id, name FROM t WHERE id=?", {1}), nullptr);
    EXPECT_EQ(item.Name, "a");
    rt::Slice<Item> items;
    EXPECT_EQ(tx->GetStructs(&items, "SELECT id, name FROM t ORDER BY id"), nullptr);
    EXPECT_EQ(items.Len(), 3);

    // No row: no value, no error, a count of 0.
    auto [none, nerr] = tx->GetValue("SELECT name FROM t WHERE id=?", {9});
    EXPECT_FALSE(none);
    EXPECT_EQ(nerr, nullptr);
    auto [zero, zerr] = tx->GetCount("SELECT id FROM t WHERE id=?", {9});
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(zerr, nullptr);
    return rt::error();
  });
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(CountOf(db, "t"), 3);
  EXPECT_TRUE(held->IsClosed());
  // A finished transaction must not be found through a kept context; otherwise the insert of id 4
  // would go to a closed handle.
  EXPECT_FALSE(ydb::TXFromCtx(outer, "pinned"));
  // Later statements with the function's context run outside it.
  EXPECT_EQ(db->Exec(outer, "INSERT INTO t(id) VALUES(?)", {4}).err, nullptr);
  EXPECT_EQ(CountOf(db, "t"), 4);
}

// Row 1 belongs to the outer level, 2 to a nested one that succeeds, 3 to one that fails and 4 to
// a level two deep. Only 3 is undone, which leaves 1, 2 and 4.
TEST_F(Transactions, NestedLevelsAreSavePointsNamedByDepth) {
  rt::Ptr<ydb::DB> db = Table("nested");
  const rt::error failed = yerror::New("inner failed");
  const rt::error err = db->Transaction(rt::Background(), [&](const rt::Context& ctx, rt::Ptr<ydb::TX> tx) {
    EXPECT_EQ(Insert(1)(ctx, tx), nullptr);
    EXPECT_EQ(db->Transaction(ctx, Insert(2)), nullptr);
    EXPECT_EQ(db->Transaction(ctx, Insert(3, failed)), failed);
    rt::error third = db->Transaction(ctx, [&](const rt::Context& ctx2, rt::Ptr<ydb::TX> tx2) {
      // A nested level gets the same handle, so the depth is counted in that one object.
      EXPECT_EQ(tx2, tx);
      return db->Transaction(ctx2, Insert(4));
    });
    EXPECT_EQ(third, nullptr) << ErrorText(third);
    EXPECT_EQ(Core(tx).transactionCount(), 0);
    return rt::error();
  });
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  // The number in the name is the depth, not a running count: transaction0 is used three times in
  // turn, and transaction1 appears only while transaction0 is open.
  const std::vector<std::string> want = {
      "begin",
      "INSERT INTO t(id) VALUES(?)",
      "SAVEPOINT `transaction0`",
      "INSERT INTO t(id) VALUES(?)",
      "RELEASE SAVEPOINT `transaction0`",
      "SAVEPOINT `transaction0`",
      "INSERT INTO t(id) VALUES(?)",
      "ROLLBACK TO SAVEPOINT `transaction0`",
      "SAVEPOINT `transaction0`",
      "SAVEPOINT `transaction1`",
      "INSERT INTO t(id) VALUES(?)",
      "RELEASE SAVEPOINT `transaction1`",
      "RELEASE SAVEPOINT `transaction0`",
      "commit",
  };
  EXPECT_EQ(Sent(), want);
  auto [ids, qerr] = db->Query(rt::Background(), "SELECT id FROM t ORDER BY id");
  ASSERT_EQ(qerr, nullptr);
  std::vector<rt::Int> got;
  for (const ydb::Record& row : ids) got.push_back(row.Get("id")->Int());
  EXPECT_EQ(got, (std::vector<rt::Int>{1, 2, 4}));
}

// A save point with a name of its own is undone with RollbackTo, yet the count stays 0, so the
// Commit that follows ends the whole transaction instead of releasing a level.
TEST_F(Transactions, NamedSavePointsLeaveTheDepthAlone) {
  rt::Ptr<ydb::DB> db = Table("named");
  auto [tx, berr] = db->Begin(rt::Background());
  ASSERT_EQ(berr, nullptr) << ErrorText(berr);
  ASSERT_EQ(tx->Exec("INSERT INTO t(id) VALUES(1)").err, nullptr);
  ASSERT_EQ(tx->SavePoint("before_two"), nullptr);
  ASSERT_EQ(tx->Exec("INSERT INTO t(id) VALUES(2)").err, nullptr);
  ASSERT_EQ(tx->RollbackTo("before_two"), nullptr);
  EXPECT_EQ(Core(tx).transactionCount(), 0);
  EXPECT_EQ(Core(tx).transactionKeyForNestedPoint(), "`transaction0`");
  ASSERT_EQ(tx->Commit(), nullptr);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"begin", "INSERT INTO t(id) VALUES(1)", "SAVEPOINT `before_two`",
                                              "INSERT INTO t(id) VALUES(2)", "ROLLBACK TO SAVEPOINT `before_two`",
                                              "commit"}));
  EXPECT_EQ(CountOf(db, "t"), 1);
}

TEST_F(Transactions, AFreshContextOpensAnIndependentTransaction) {
  rt::Ptr<ydb::DB> db = Table("fresh");
  const rt::error err = db->Transaction(rt::Background(), [&](const rt::Context& ctx, rt::Ptr<ydb::TX> outer) {
    rt::error inner = db->Transaction(rt::Background(), [&](const rt::Context& ictx, rt::Ptr<ydb::TX> tx) {
      EXPECT_NE(tx, outer);
      EXPECT_EQ(Core(tx).transactionCount(), 0);
      EXPECT_EQ(ydb::TXFromCtx(ictx, "fresh"), tx);
      return Insert(1)(ictx, tx);
    });
    EXPECT_EQ(inner, nullptr) << ErrorText(inner);
    // Committed on its own, while the outer one is still open.
    EXPECT_EQ(CountOf(db, "t"), 1);
    EXPECT_FALSE(outer->IsClosed());
    // The outer transaction writes only now, after the inner one has committed, so the two never
    // hold uncommitted writes at the same time.
    return Insert(2)(ctx, outer);
  });
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  // Two begins in a row and no SAVEPOINT show the independence; the SELECT is the CountOf call
  // made inside the outer function.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"begin", "begin", "INSERT INTO t(id) VALUES(?)", "commit",
                                              "SELECT count(*) FROM t", "INSERT INTO t(id) VALUES(?)", "commit"}));
  EXPECT_EQ(CountOf(db, "t"), 2);
}

// Follows the count through a failed Commit. Begin takes it from 0 to 1, and the failed release
// must leave it at 1. After the save point is made again, a new Begin gives 2, and three Commits
// go from 2 to 1, from 1 to 0 and then end the transaction.
TEST_F(Transactions, AFailedReleaseKeepsTheLevelOpen) {
  rt::Ptr<ydb::DB> db = Table("release");
  auto [tx, berr] = db->Begin(rt::Background());
  ASSERT_EQ(berr, nullptr) << ErrorText(berr);
  ASSERT_EQ(tx->Begin(), nullptr);
  // The save point goes behind the layer's back, so its release fails.
  ASSERT_EQ(tx->Exec("RELEASE SAVEPOINT `transaction0`").err, nullptr);
  const rt::error failed = tx->Commit();
  EXPECT_NE(ErrorText(failed).find("no such savepoint"), std::string::npos) << ErrorText(failed);
  EXPECT_EQ(Core(tx).transactionCount(), 1);
  EXPECT_EQ(Core(tx).transactionKeyForNestedPoint(), "`transaction1`");
  // The next level is named after the open one; finishing both releases
  // the same names again.
  ASSERT_EQ(tx->SavePoint("transaction0"), nullptr);
  ASSERT_EQ(tx->Begin(), nullptr);
  ASSERT_EQ(tx->Commit(), nullptr);
  ASSERT_EQ(tx->Commit(), nullptr);
  ASSERT_EQ(tx->Commit(), nullptr);
  EXPECT_TRUE(tx->IsClosed());
  EXPECT_EQ(Sent(), (std::vector<std::string>{"begin", "SAVEPOINT `transaction0`", "RELEASE SAVEPOINT `transaction0`",
                                              "RELEASE SAVEPOINT `transaction0`", "SAVEPOINT `transaction0`",
                                              "SAVEPOINT `transaction1`", "RELEASE SAVEPOINT `transaction1`",
                                              "RELEASE SAVEPOINT `transaction0`", "commit"}));
}

// The nested level cannot be released, so the count is still 1 when the outer function returns
// without error. The outer end must commit all the same, where a plain Commit at count 1 would
// only release a save point.
TEST_F(Transactions, ALevelThatFailedToFinishEndsWithTheOneAroundIt) {
  rt::Ptr<ydb::DB> db = Table("stale");
  rt::Ptr<ydb::TX> held;
  const rt::error err = db->Transaction(rt::Background(), [&](const rt::Context& ctx, rt::Ptr<ydb::TX> tx) {
    held = tx;
    rt::error inner = db->Transaction(ctx, [&](const rt::Context& ictx, rt::Ptr<ydb::TX> itx) {
      EXPECT_EQ(itx->Exec("RELEASE SAVEPOINT `transaction0`").err, nullptr);
      // This row is written after the save point is gone, so it belongs to the outer transaction
      // and must survive its commit.
      return Insert(1)(ictx, itx);
    });
    EXPECT_NE(ErrorText(inner).find("no such savepoint"), std::string::npos) << ErrorText(inner);
    EXPECT_EQ(Core(tx).transactionCount(), 1);
    return rt::error();  // goes on without the failed level
  });
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_TRUE(held->IsClosed());
  EXPECT_EQ(Sent().back(), "commit");
  EXPECT_EQ(CountOf(db, "t"), 1);
}

// Both the function and the rollback after it fail. The caller must still be able to act on the
// function's error: it leads the text, gives the code and is found by Is, while the rollback's
// error follows with its statement.
TEST_F(Transactions, AFailedRollbackKeepsTheFunctionsErrorFirst) {
  rt::Ptr<ydb::DB> db = Table("rollback");
  const rt::error own = yerror::NewCode(ycode::CodeNotFound, "no such user");
  rt::Ptr<ydb::TX> held;
  const rt::error err = db->Transaction(rt::Background(), [&](const rt::Context& ctx, rt::Ptr<ydb::TX> tx) {
    held = tx;
    return db->Transaction(ctx, [&](const rt::Context&, rt::Ptr<ydb::TX> inner) {
      // The save point goes behind the layer's back, so rolling back to it fails.
      EXPECT_EQ(inner->Exec("RELEASE SAVEPOINT `transaction0`").err, nullptr);
      return own;
    });
  });
  const std::string text = ErrorText(err);
  // rfind with position 0 tests for a prefix: it gives 0 only if the text starts with these words.
  EXPECT_EQ(text.rfind("no such user; rollback failed: ", 0), 0u) << text;
  EXPECT_NE(text.find("no such savepoint"), std::string::npos) << text;
  EXPECT_NE(text.find("ROLLBACK TO SAVEPOINT `transaction0`"), std::string::npos) << text;
  EXPECT_EQ(yerror::Code(err), ycode::CodeNotFound);
  EXPECT_TRUE(yerror::Is(err, own));
  EXPECT_TRUE(yerror::HasStack(err));
  // The outer transaction rolled back on that error.
  EXPECT_TRUE(held->IsClosed());
  EXPECT_EQ(Sent().back(), "rollback");
}

// A connection problem shows at the first use, not in NewByGroup, which succeeds in both cases.
// Transaction has to return the error without calling the function, since there is no transaction
// to pass to it.
TEST_F(Transactions, ABeginThatFailsNeverRunsTheFunction) {
  struct Case {
    std::string type;
    std::string file;
    std::string text;  // a part of the error
  };
  const std::vector<Case> cases = {
      {"sqlitetest", "missing/a.db", "unable to open database file"},
      // A driver whose Open gives no pool.
      {"default", "a.db", "database driver of type \"default\" gives no pool"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ydb::ConfigNode node{};
    node.Type = c.type;
    node.Name = At(c.file);
    ydb::SetConfigGroup("nobegin", ydb::ConfigGroup{node});
    auto [db, err] = ydb::NewByGroup("nobegin");
    ASSERT_EQ(err, nullptr) << ErrorText(err);
    bool ran = false;
    const rt::error terr = db->Transaction(rt::Background(), [&](const rt::Context&, rt::Ptr<ydb::TX>) {
      ran = true;
      return rt::error();
    });
    EXPECT_NE(ErrorText(terr).find(c.text), std::string::npos) << ErrorText(terr);
    EXPECT_FALSE(ran);
    // Begin called by hand must give the same error and an empty handle.
    auto [tx, berr] = db->Begin(rt::Background());
    EXPECT_NE(ErrorText(berr).find(c.text), std::string::npos) << ErrorText(berr);
    EXPECT_FALSE(tx);
  }
}

}  // namespace
