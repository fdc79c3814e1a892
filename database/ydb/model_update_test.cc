/*
 * Runs the model's inserts, updates and deletes on SQLite and checks both sides of them: the
 * statements and arguments recorded on the way out, and the rows found afterwards. Writes start
 * from a model, from a table name through the core object, or from a transaction, and should obey
 * the same rules on each path. Updates and deletes without a condition of the caller's own must
 * fail before anything is sent. The fixture's SetUp restores the starting rows, and tests that
 * need fresh rows between cases call it again themselves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/ydb/model_write_fixture_test.h"
#include "database/ydb/tx.h"
#include "os/ycache/ycache.h"

namespace {

using namespace ydbtest::writes;

class ModelUpdate : public ydbtest::WriteTest {};

// One successful write: sent holds the expected statements with their arguments, and rows the
// result of query after the write, with the columns of a row joined by "|".
struct WriteCase {
  const char* name;
  std::function<rt::Result<ydb::SqlResult>(ModelUpdate&)> run;
  std::vector<Sent> sent;
  std::string query;
  std::vector<std::string> rows;
};

void RunCases(ModelUpdate& t, const std::vector<WriteCase>& cases) {
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The test framework has already run SetUp once; running it again per case gives each the same
    // starting rows and keeps earlier writes out of the comparison.
    t.SetUp();
    auto [res, err] = c.run(t);
    // ASSERT leaves RunCases at the first failed write, so the cases after it do not run.
    ASSERT_EQ(err, nullptr) << ErrorText(err);
    EXPECT_EQ(t.Writes(), c.sent);
    EXPECT_EQ(t.Rows(c.query), c.rows);
  }
}

TEST_F(ModelUpdate, UpdatesTextsArgumentsAndRows) {
  // The time itself cannot be known beforehand, so the query turns it into 1 for set and 0 for
  // NULL.
  const std::string users = "SELECT id, name, updated_at IS NOT NULL FROM user ORDER BY id";
  // In the soft table case id >= 2 matches rows 2 and 3, but row 3 is already deleted and keeps
  // its name. Both counter cases start from 10 views and end at 12 and 8, the decrement binding a
  // positive 2.0 with a minus in the text.
  RunCases(*this, {
      {"text with placeholders gets the updated time",
       [](ModelUpdate& t) { return t.M({"user"})->Data("name=?", "x")->Where("id", 1)->Update(); },
       {{"UPDATE `user` SET name=?,updated_at=? WHERE `id`=?", {std::string("x"), kNow, std::int64_t(1)}}},
       users, {"1|x|1", "2|bob|0"}},
      {"text naming the updated time keeps it",
       [](ModelUpdate& t) {
         // The text assigns updated_at itself, so no second assignment is added and "then" is
         // stored as given.
         return t.M({"user"})->Data("name=?,updated_at=?", "x", "then")->Where("id", 1)->Update();
       },
       {{"UPDATE `user` SET name=?,updated_at=? WHERE `id`=?", {std::string("x"), std::string("then"), std::int64_t(1)}}},
       "SELECT updated_at FROM user WHERE id=1", {"then"}},
      {"map with its condition",
       [](ModelUpdate& t) { return t.M({"user"})->Update(Map({{"name", rt::Any(std::string("x"))}}), "id", 2); },
       {{"UPDATE `user` SET `name`=?,`updated_at`=? WHERE `id`=?", {std::string("x"), kNow, std::int64_t(2)}}},
       users, {"1|ann|0", "2|x|1"}},
      {"fields narrow the data, the updated time included",
       [](ModelUpdate& t) {
         // Fields drops id from the data, so the row keeps its id instead of becoming 9, and it
         // drops the updated time as well.
         return t.M({"user"})->Fields("name")->Update(
             Map({{"name", rt::Any(std::string("x"))}, {"id", rt::Any(rt::Int(9))}}), "id=?", 1);
       },
       {{"UPDATE `user` SET `name`=? WHERE id=?", {std::string("x"), std::int64_t(1)}}},
       users, {"1|x|0", "2|bob|0"}},
      {"unscoped writes no time",
       [](ModelUpdate& t) { return t.M({"user"})->Unscoped()->Data("name", "x")->Where("id", 1)->Update(); },
       {{"UPDATE `user` SET `name`=? WHERE `id`=?", {std::string("x"), std::int64_t(1)}}},
       users, {"1|x|0", "2|bob|0"}},
      {"soft table: rows not deleted",
       [](ModelUpdate& t) { return t.M({"soft"})->Data("name", "x")->WhereGTE("id", 2)->Update(); },
       {{"UPDATE `soft` SET `name`=? WHERE (`id` >= ?) AND `deleted_at` IS NULL", {std::string("x"), std::int64_t(2)}}},
       "SELECT id, name FROM soft ORDER BY id", {"1|ann", "2|x", "3|gone"}},
      {"increment",
       [](ModelUpdate& t) { return t.M({"t"})->Where("id", 1)->Increment("views", 2); },
       {{"UPDATE `t` SET `views`=`views`+? WHERE `id`=?", {2.0, std::int64_t(1)}}},
       "SELECT views FROM t ORDER BY id", {"12", "20"}},
      {"decrement",
       [](ModelUpdate& t) { return t.M({"t"})->Where("id", 1)->Decrement("views", 2); },
       {{"UPDATE `t` SET `views`=`views`-? WHERE `id`=?", {2.0, std::int64_t(1)}}},
       "SELECT views FROM t ORDER BY id", {"8", "20"}},
  });
}

TEST_F(ModelUpdate, DeletesSoftOrReal) {
  // Rows 1 and 2 are live at the start and row 3 is already deleted, so deleting one of the first
  // two leaves the other alone in this list.
  const std::string live = "SELECT id FROM soft WHERE deleted_at IS NULL ORDER BY id";
  // A soft delete is an UPDATE that sets the time and skips rows already deleted. Unscoped turns
  // it into a real DELETE, after which row 3 is still found, since the query of that case does not
  // filter on deleted_at.
  RunCases(*this, {
      {"soft table: the deleted time set",
       [](ModelUpdate& t) { return t.M({"soft"})->Where("id", 1)->Delete(); },
       {{"UPDATE `soft` SET `deleted_at`=? WHERE (`id`=?) AND `deleted_at` IS NULL", {kNow, std::int64_t(1)}}},
       live, {"2"}},
      {"soft table, condition given to Delete",
       [](ModelUpdate& t) { return t.M({"soft"})->Delete("id", 2); },
       {{"UPDATE `soft` SET `deleted_at`=? WHERE (`id`=?) AND `deleted_at` IS NULL", {kNow, std::int64_t(2)}}},
       live, {"1"}},
      {"unscoped: a real delete",
       [](ModelUpdate& t) { return t.M({"soft"})->Unscoped()->Where("id", 1)->Delete(); },
       {{"DELETE FROM `soft` WHERE `id`=?", {std::int64_t(1)}}},
       "SELECT id FROM soft ORDER BY id", {"2", "3"}},
      {"table without the column",
       [](ModelUpdate& t) { return t.M({"t"})->Where("id", 1)->Delete(); },
       {{"DELETE FROM `t` WHERE `id`=?", {std::int64_t(1)}}},
       "SELECT id FROM t", {"2"}},
  });
}

TEST_F(ModelUpdate, WritesWithoutACallersConditionAreRefused) {
  struct Case {
    const char* name;
    std::function<rt::Result<ydb::SqlResult>(ModelUpdate&)> run;
    std::string text;
  };
  const std::string update = "there should be WHERE condition statement for UPDATE operation";
  const std::string del = "there should be WHERE condition statement for DELETE operation";
  // The soft tables matter most here: their statements do have a WHERE, the one hiding deleted
  // rows, and for a join even one per table, but it does not count as the caller's. OmitEmptyWhere
  // drops 0 and "" as empty values, which leaves no condition although Where was called.
  const std::vector<Case> cases = {
      {"update without condition", [](ModelUpdate& t) { return t.M({"t"})->Update(Map({{"views", rt::Any(rt::Int(0))}})); },
       update},
      {"update of a soft table without condition",
       [](ModelUpdate& t) { return t.M({"soft"})->Update(Map({{"name", rt::Any(std::string("x"))}})); }, update},
      {"update whose conditions the omit option drops",
       [](ModelUpdate& t) { return t.M({"soft"})->OmitEmptyWhere()->Where("id", 0)->Data("name", "x")->Update(); },
       update},
      {"update of a joined soft table without condition",
       [](ModelUpdate& t) { return t.M({"soft", "s"})->LeftJoin("soft", "o", "o.id=s.id")->Data("s.name", "x")->Update(); },
       update},
      {"delete without condition", [](ModelUpdate& t) { return t.M({"t"})->Delete(); }, del},
      {"delete of a soft table without condition", [](ModelUpdate& t) { return t.M({"soft"})->Delete(); }, del},
      {"delete of a joined soft table without condition",
       [](ModelUpdate& t) { return t.M({"soft", "s"})->LeftJoin("soft", "o", "o.id=s.id")->Delete(); }, del},
      {"delete whose conditions the omit option drops",
       [](ModelUpdate& t) { return t.M({"soft"})->OmitEmptyWhere()->Where("name", "")->Delete(); }, del},
      {"update without data", [](ModelUpdate& t) { return t.M({"t"})->Where("id", 1)->Update(); },
       "updating table with empty data"},
  };
  // There is no SetUp between these cases: a refused write leaves nothing behind, so a statement
  // that slipped through would also show in the row checks after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [res, err] = c.run(*this);
    ASSERT_NE(err, nullptr);
    // For the updates this is the number of ycode::CodeMissingParameter, which doUpdate returns
    // both for absent data and for an absent condition.
    EXPECT_EQ(CodeOf(err), 54);
    EXPECT_EQ(err->Error(), c.text);
    EXPECT_TRUE(Writes().empty());
  }
  EXPECT_EQ(Rows("SELECT * FROM soft ORDER BY id"),
            (std::vector<std::string>{"1|ann|NULL", "2|bob|NULL", "3|gone|2020-01-01"}));
  EXPECT_EQ(Rows("SELECT * FROM t ORDER BY id"), (std::vector<std::string>{"1|10", "2|20"}));
}

TEST_F(ModelUpdate, UpdateAndGetAffectedCountsTheRows) {
  // Both ids are above 0, so two rows are counted. The second call has no condition and is
  // refused, which gives the count 0 along with the error.
  auto [n, err] = M({"t"})->UpdateAndGetAffected(Map({{"views", rt::Any(rt::Int(1))}}), "id>?", 0);
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(n, 2);
  auto [none, nerr] = M({"t"})->UpdateAndGetAffected(Map({{"views", rt::Any(rt::Int(1))}}));
  EXPECT_NE(nerr, nullptr);
  EXPECT_EQ(none, 0);
}

// Quotes, backslashes, comments, statement ends and placeholders reach
// the database as arguments and are stored as they are.
TEST_F(ModelUpdate, HostileValuesTravelAsArguments) {
  // Besides quotes and comments the list has texts that could be mistaken for model syntax: a lone
  // placeholder, an assignment and a quoted column name.
  const std::vector<std::string> hostile = {"x'; DROP TABLE plain; --", "a\\' OR '1'='1", "?", "\"; DELETE FROM t; \"",
                                            "name=?", "-- x", "`id`"};
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    SCOPED_TRACE(hostile[i]);
    const rt::Int id = static_cast<rt::Int>(i + 1);
    // Cleared per value, so that Writes() holds just the three statements of this round.
    rec_->Clear();
    auto [r1, e1] = M({"plain"})->Insert(Map({{"id", rt::Any(id)}, {"name", rt::Any(hostile[i])}}));
    ASSERT_EQ(e1, nullptr) << ErrorText(e1);
    // The value is used on both sides, doubled as new data and single in the condition. The update
    // finds its row only if the insert stored the value unchanged.
    auto [r2, e2] = M({"plain"})->Data("name", hostile[i] + hostile[i])->Where("name", hostile[i])->Update();
    ASSERT_EQ(e2, nullptr) << ErrorText(e2);
    // Now the doubled value is searched for through a text condition, and the age is set to the
    // length of the single one, which for "?" is 1. The row read back below thus proves that both
    // updates matched.
    auto [r3, e3] = M({"plain"})->Data("age=?", hostile[i].size())->Where("name=?", hostile[i] + hostile[i])->Update();
    ASSERT_EQ(e3, nullptr) << ErrorText(e3);
    std::vector<std::string> texts;
    for (const Sent& s : Writes()) texts.push_back(s.sql);
    // The expected texts are the same for each value, so no part of a value has entered a
    // statement.
    EXPECT_EQ(texts, (std::vector<std::string>{"INSERT INTO `plain`(`id`,`name`) VALUES(?,?) ",
                                                "UPDATE `plain` SET `name`=? WHERE `name`=?",
                                                "UPDATE `plain` SET age=? WHERE name=?"}));
    auto [got, gerr] = M({"plain"})->Where("id", id)->One();
    ASSERT_EQ(gerr, nullptr) << ErrorText(gerr);
    EXPECT_EQ(got.Get("name")->String(), hostile[i] + hostile[i]);
    EXPECT_EQ(got.Get("age")->Int(), static_cast<rt::Int>(hostile[i].size()));
  }
  // One row per value and both rows of t remain, so the DROP and DELETE inside the values were not
  // carried out.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM plain"), std::vector<std::string>{std::to_string(hostile.size())});
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM t"), std::vector<std::string>{"2"});
}

TEST_F(ModelUpdate, WritesByTableNameRunThroughAModel) {
  ydb::Core* core = db_->GetCore();
  const rt::Context ctx = rt::Background();
  auto [r1, e1] = core->Insert(ctx, "stamped", rt::Any(Map({{"id", rt::Any(rt::Int(1))}, {"name", rt::Any(std::string("a"))}})));
  ASSERT_EQ(e1, nullptr) << ErrorText(e1);
  // The key is left out, so the database assigns it; plain is empty, which makes it 1.
  auto [id, e2] = core->InsertAndGetId(ctx, "plain", rt::Any(Map({{"name", rt::Any(std::string("b"))}})));
  ASSERT_EQ(e2, nullptr) << ErrorText(e2);
  EXPECT_EQ(id, 1);
  // Uses the id assigned above, so the row with "b" gives way to "c" instead of a second row
  // appearing.
  auto [r3, e3] = core->Replace(ctx, "plain", rt::Any(Map({{"id", rt::Any(rt::Int(1))}, {"name", rt::Any(std::string("c"))}})));
  ASSERT_EQ(e3, nullptr) << ErrorText(e3);
  auto [r4, e4] = core->Update(ctx, "user", rt::Any(Map({{"name", rt::Any(std::string("d"))}})), "id", {rt::Int(1)});
  ASSERT_EQ(e4, nullptr) << ErrorText(e4);
  // The outer list holds the arguments and the inner one is the value of the single "?", which has
  // to spread over both ids: afterwards no live row is left in soft.
  auto [r5, e5] = core->Delete(ctx, "soft", "id IN(?)", rt::AnyList{rt::Any(rt::AnyList{rt::Int(1), rt::Int(2)})});
  ASSERT_EQ(e5, nullptr) << ErrorText(e5);
  // A null condition counts as none, so the update is refused and the views stay at 10 and 20.
  auto [r6, e6] = core->Update(ctx, "t", rt::Any(Map({{"views", rt::Any(rt::Int(0))}})), rt::Any());
  EXPECT_NE(e6, nullptr);
  rt::Slice<rt::AnyMap> rows;
  for (rt::Int i = 10; i < 13; ++i) rows.Append(Map({{"id", rt::Any(i)}}));
  rec_->Clear();
  // Three rows in batches of 2 make two statements, one with two rows and one with the last. The
  // recorder is cleared just before, so the count covers this call alone.
  auto [r7, e7] = core->Insert(ctx, "plain", rt::Any(rows), 2);
  ASSERT_EQ(e7, nullptr) << ErrorText(e7);
  EXPECT_EQ(Writes().size(), 2u);
  // The comparison yields 1 only if both times are set and equal; with a NULL on either side it
  // would yield NULL.
  EXPECT_EQ(Rows("SELECT id, name, created_at = updated_at FROM stamped"), std::vector<std::string>{"1|a|1"});
  EXPECT_EQ(Rows("SELECT id, name FROM plain ORDER BY id"),
            (std::vector<std::string>{"1|c", "10|NULL", "11|NULL", "12|NULL"}));
  EXPECT_EQ(Rows("SELECT name, updated_at IS NOT NULL FROM user WHERE id=1"), std::vector<std::string>{"d|1"});
  EXPECT_EQ(Rows("SELECT id FROM soft WHERE deleted_at IS NULL"), std::vector<std::string>{});
  EXPECT_EQ(Rows("SELECT views FROM t ORDER BY id"), (std::vector<std::string>{"10", "20"}));
}

TEST_F(ModelUpdate, TransactionWritesGoWithTheTransaction) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "rolled back");
    // The first pass has already run SetUp through the framework; the second needs it to start
    // from the same rows, whatever the first one left.
    SetUp();
    auto [tx, berr] = db_->Begin(rt::Background());
    ASSERT_EQ(berr, nullptr) << ErrorText(berr);
    // The writes by table name below are called on TXCore and take no context, as the transaction
    // brings its own link.
    auto* core = dynamic_cast<ydb::TXCore*>(tx.get());
    ASSERT_NE(core, nullptr);
    auto [r1, e1] = core->Model({"plain"})->Insert(Map({{"id", rt::Any(rt::Int(1))}, {"name", rt::Any(std::string("a"))}}));
    ASSERT_EQ(e1, nullptr) << ErrorText(e1);
    auto [r2, e2] = core->Update("user", rt::Any(Map({{"name", rt::Any(std::string("x"))}})), "id", {rt::Int(1)});
    ASSERT_EQ(e2, nullptr) << ErrorText(e2);
    auto [r3, e3] = core->Insert("plain", rt::Any(Map({{"id", rt::Any(rt::Int(2))}})));
    ASSERT_EQ(e3, nullptr) << ErrorText(e3);
    auto [r4, e4] = core->Delete("t", "id", {rt::Int(1)});
    ASSERT_EQ(e4, nullptr) << ErrorText(e4);
    // Inside the transaction its writes are seen.
    auto [n, cerr] = core->Model({"plain"})->Count();
    ASSERT_EQ(cerr, nullptr) << ErrorText(cerr);
    // Both inserts are counted, the one through a model and the one by table name, although
    // nothing is committed yet.
    EXPECT_EQ(n, 2);
    // The transaction must have ended before the rows are read: the checks below go through the
    // fixture's handle and are to see what remains for others. A rollback has to undo all four
    // writes, so plain is empty, the name is "ann" again and t has two rows.
    ASSERT_EQ(commit ? tx->Commit() : tx->Rollback(), nullptr);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM plain"), std::vector<std::string>{commit ? "2" : "0"});
    EXPECT_EQ(Rows("SELECT name FROM user WHERE id=1"), std::vector<std::string>{commit ? "x" : "ann"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM t"), std::vector<std::string>{commit ? "1" : "2"});
  }
}

// A model of the object run with the context of a transaction writes
// inside it.
TEST_F(ModelUpdate, WritesWithATransactionsContextGoWithIt) {
  // Made outside the function so that the check after the call can compare it with what
  // Transaction hands back: the same error, not a wrapped one.
  const rt::error failed = yerror::New("the function failed");
  // The transaction parameter is left unused on purpose: the writes start from db_, and only txctx
  // ties them to the transaction. Inside the function EXPECT is used, as ASSERT cannot return an
  // error value.
  rt::error err = db_->Transaction(rt::Background(), [&](const rt::Context& txctx, rt::Ptr<ydb::TX>) -> rt::error {
    auto [r1, e1] = M({"plain"})->Ctx(txctx)->Insert(Map({{"id", rt::Any(rt::Int(1))}}));
    EXPECT_EQ(e1, nullptr) << ErrorText(e1);
    auto [r2, e2] = db_->GetCore()->Update(txctx, "t", rt::Any(Map({{"views", rt::Any(rt::Int(0))}})), "id", {rt::Int(1)});
    EXPECT_EQ(e2, nullptr) << ErrorText(e2);
    auto [r3, e3] = M({"soft"})->Ctx(txctx)->Delete("id", 1);
    EXPECT_EQ(e3, nullptr) << ErrorText(e3);
    // Returning an error makes Transaction roll back, so a write that had escaped the transaction
    // would still be visible in the rows below.
    return failed;
  });
  EXPECT_EQ(err, failed);
  EXPECT_TRUE(Rows("SELECT * FROM plain").empty());
  EXPECT_EQ(Rows("SELECT views FROM t ORDER BY id"), (std::vector<std::string>{"10", "20"}));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM soft WHERE deleted_at IS NULL"), std::vector<std::string>{"2"});
}

TEST_F(ModelUpdate, SuccessfulWritesRemoveTheNamedCacheEntry) {
  const rt::Any key = rt::Any(std::string("SelectCache:users"));
  // The same name with a negative duration asks a write to remove the entry instead of storing
  // one.
  const ydb::CacheOption remove{.Duration = ytime::Duration{-1}, .Name = "users"};
  struct Case {
    const char* name;
    std::function<rt::Result<ydb::SqlResult>(ModelPtr)> write;
    // Whether the write returns an error, and with it whether the cache entry is expected to stay.
    bool fails;
  };
  const std::vector<Case> cases = {
      {"insert", [](ModelPtr m) { return m->Insert(Map({{"id", rt::Any(rt::Int(5))}})); }, false},
      {"failed insert", [](ModelPtr m) { return m->Insert(Map({{"id", rt::Any(rt::Int(1))}})); }, true},
      {"update", [](ModelPtr m) { return m->Where("id", 1)->Update(Map({{"name", rt::Any(std::string("x"))}})); }, false},
      {"refused update", [](ModelPtr m) { return m->Update(Map({{"name", rt::Any(std::string("x"))}})); }, true},
      {"delete", [](ModelPtr m) { return m->Delete("id", 2); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows are put back for each case: id 1 must exist for the insert that collides with it,
    // id 5 must be free, and id 2 must be there to delete.
    Exec("DELETE FROM plain");
    Exec("INSERT INTO plain VALUES(1,'a',1),(2,'b',2)");
    auto [rows, rerr] = M({"plain"})->Cache({.Duration = ytime::Duration{ytime::Hour}, .Name = "users"})->All();
    ASSERT_EQ(rerr, nullptr) << ErrorText(rerr);
    // Without the entry in place beforehand, finding none after the write would prove nothing.
    ASSERT_TRUE(db_->GetCache()->Contains(rt::Background(), key).value);
    auto [res, err] = c.write(M({"plain"})->Cache(remove));
    EXPECT_EQ(err != nullptr, c.fails) << ErrorText(err);
    // The entry is gone after a successful write and still there after a failed or refused one,
    // since the stored rows then still match the table.
    EXPECT_EQ(db_->GetCache()->Contains(rt::Background(), key).value, c.fails);
  }
}

}  // namespace
