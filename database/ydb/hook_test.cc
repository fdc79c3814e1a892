/*
 * Sends select, insert, update and delete inputs through their hooks and checks the statements the
 * database received as well as the rows that result. Apart from the plain rename cases and one
 * test that goes through All, Update and Delete, the inputs are filled by hand and started with
 * Next. That first Next enters the hook, and a Next inside the hook sends the statement. Sent
 * reads the statements back from rec_, which some tests clear after their own preparation so that
 * only the statement under test is counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ydb/hook.h"
#include "database/ydb/hook_from.h"
#include "database/ydb/model_fixture_test.h"
#include "database/ydb/model_statements_test.h"
#include "errors/yerror/yerror.h"

namespace {

class HookChain : public ydbtest::ModelTest {
 public:
  // Fills an input with what Next reads: the link, the hook, the model and its table text. Schema
  // stays empty, so the statement keeps this link unless the hook names a schema. A model without
  // a select hook gives an empty handler, and then the first Next goes straight to the database.
  ydb::HookSelectInput SelectInput(const rt::Ptr<ydb::Model>& m, std::string sql, rt::AnyList args = {}) {
    ydb::HookSelectInput in;
    in.link = m->getLink(false);
    in.handler = m->hookHandler.Select;
    in.Model = m;
    in.Table = m->tables;
    in.Sql = std::move(sql);
    in.Args = std::move(args);
    return in;
  }

  // The statements the database received, of the kind given.
  std::vector<std::string> Sent(const std::string& kind) { return ydbtest::SentStatements(*rec_, kind); }

  // Keeps the order of the rows, so a comparison with the result checks the order as well as the
  // values.
  std::vector<std::int64_t> Column(const ydb::Result& rows, const std::string& column) {
    std::vector<std::int64_t> out;
    for (const ydb::Record& row : rows) out.push_back(row.Get(column)->Int64());
    return out;
  }
};

TEST(RenameTopLevelFrom, OnlyTheModelsTableAtTheTopLevel) {
  struct Case {
    std::string sql, tables, want;
  };
  // Each case renames to `user_1`. Quoted texts and sub-queries keep their tables, and of a join's
  // table text only the first word is looked for. "SELECT * FROM" has no space after the keyword
  // and so never matches, and an empty table text turns the rename off.
  const std::vector<Case> cases = {
      {"SELECT * FROM `user`", "`user`", "SELECT * FROM `user_1`"},
      {"select * from `user` u", "`user`", "select * from `user_1` u"},
      {"SELECT * FROM `user` WHERE id IN (SELECT id FROM `account`)", "`user`",
       "SELECT * FROM `user_1` WHERE id IN (SELECT id FROM `account`)"},
      {"SELECT * FROM `user` WHERE uid IN (SELECT uid FROM `user` WHERE age>1)", "`user`",
       "SELECT * FROM `user_1` WHERE uid IN (SELECT uid FROM `user` WHERE age>1)"},
      {"SELECT ' FROM `user`' AS t FROM `user`", "`user`", "SELECT ' FROM `user`' AS t FROM `user_1`"},
      {"SELECT * FROM `user` AS `u` LEFT JOIN `user_detail` AS `ud` ON (ud.uid=u.uid)",
       "`user` AS `u` LEFT JOIN `user_detail` AS `ud` ON (ud.uid=u.uid)",
       "SELECT * FROM `user_1` AS `u` LEFT JOIN `user_detail` AS `ud` ON (ud.uid=u.uid)"},
      {"SELECT COUNT(1) FROM (SELECT * FROM `user`) AS T", "`user`", "SELECT COUNT(1) FROM (SELECT * FROM `user`) AS T"},
      {"SELECT * FROM `other`", "`user`", "SELECT * FROM `other`"},
      {"SELECT * FROM", "`user`", "SELECT * FROM"},
      {"SELECT * FROM `user`", "", "SELECT * FROM `user`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ydb::renameTopLevelFrom(c.sql, c.tables, "`user_1`"), c.want) << c.sql;
  }
}

TEST_F(HookChain, SelectHookRenamesTheModelsTableAndKeepsSubQueries) {
  Exec("CREATE TABLE user_1(id INTEGER PRIMARY KEY, nickname TEXT)");
  Exec("INSERT INTO user_1 VALUES(1,'x'),(2,'y'),(3,'z')");
  Exec("INSERT INTO account VALUES(1,'a',''),(2,'b','')");
  ydb::HookHandler hooks;
  hooks.Select = [](const rt::Context& ctx, ydb::HookSelectInput& in) -> rt::Result<ydb::Result> {
    // The name is given without quotes; Next puts the quote characters of the database around it
    // before it goes into the statement.
    in.Table = "user_1";
    return in.Next(ctx);
  };
  auto m = M()->Hook(hooks);
  rec_->Clear();
  ydb::HookSelectInput in = SelectInput(m, "SELECT id FROM `user` WHERE id IN (SELECT id FROM `account`) ORDER BY id");
  auto [rows, err] = in.Next(m->GetCtx());
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(Column(rows, "id"), (std::vector<std::int64_t>{1, 2}));
  // The table user holds ids 1 and 2 as well, so the rows alone would not prove the rename. The
  // text sent shows that the outer table changed and the sub-query still reads account.
  EXPECT_EQ(Sent("query"),
            std::vector<std::string>{"SELECT id FROM `user_1` WHERE id IN (SELECT id FROM `account`) ORDER BY id"});
}

TEST_F(HookChain, EveryNextAfterTheHookReachesTheDatabase) {
  ydb::HookHandler hooks;
  int entered = 0;
  hooks.Select = [&entered](const rt::Context& ctx, ydb::HookSelectInput& in) -> rt::Result<ydb::Result> {
    ++entered;
    auto first = in.Next(ctx);
    if (first.err) return first;
    // Next reads the fields anew on each call, so the second statement runs with id 2 while the
    // first ran with id 1. The hook returns the second result, which is why the row with id 2 is
    // expected below.
    in.Args = {2};
    return in.Next(ctx);
  };
  auto m = M()->Hook(hooks);
  rec_->Clear();
  ydb::HookSelectInput in = SelectInput(m, "SELECT id FROM `user` WHERE id=?", {1});
  auto [rows, err] = in.Next(m->GetCtx());
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  // The input is marked as entered before the hook runs, so the two calls inside it reach the
  // database instead of entering the hook again.
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(Sent("query").size(), 2u);
  EXPECT_EQ(Column(rows, "id"), std::vector<std::int64_t>{2});
  // The originals are taken at the first Next, before the hook can change anything, and later
  // calls do not overwrite them.
  EXPECT_EQ(in.originalTableName->String(), "`user`");
  EXPECT_EQ(in.originalSchemaName->String(), "");
}

TEST_F(HookChain, SchemaMovesTheStatementToThatSchemasLink) {
  const std::string otherFile = At("b.db");
  // Attaching the file lets the model's own connection create and fill the second database. The
  // row with id 7 exists only there, so reading it shows which file answered.
  Exec("ATTACH DATABASE '" + otherFile + "' AS b");
  Exec("CREATE TABLE b.user(id INTEGER PRIMARY KEY, nickname TEXT)");
  Exec("INSERT INTO b.user VALUES(7,'zed')");
  ydb::HookHandler hooks;
  hooks.Select = [&otherFile](const rt::Context& ctx, ydb::HookSelectInput& in) -> rt::Result<ydb::Result> {
    // The path differs from the original empty schema, so Next asks for a slave link of that
    // schema and replaces the input's link. Table is untouched, so the statement text stays the
    // same.
    in.Schema = otherFile;
    return in.Next(ctx);
  };
  auto m = M()->Hook(hooks);
  ydb::HookSelectInput in = SelectInput(m, "SELECT id FROM `user`");
  auto [rows, err] = in.Next(m->GetCtx());
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(Column(rows, "id"), std::vector<std::int64_t>{7});
  // Without a hook the model's own file answers.
  ydb::HookSelectInput plain = SelectInput(M(), "SELECT id FROM `user` ORDER BY id");
  EXPECT_EQ(Column(plain.Next(M()->GetCtx()).value, "id"), (std::vector<std::int64_t>{1, 2, 3, 4}));
}

TEST_F(HookChain, WriteHooksSeeTheConditionWithoutWhereAndTheDatabaseGetsItBack) {
  struct Case {
    std::string name;
    std::function<rt::Result<ydb::SqlResult>(const rt::Ptr<ydb::Model>&, std::vector<std::string>*)> run;
    std::string sent;
    std::string check;  // the rows of user left: a query on user and its answer
    std::int64_t want;
  };
  auto update = [](const rt::Ptr<ydb::Model>& m, std::vector<std::string>* seen) {
    ydb::HookUpdateInput in;
    in.link = m->getLink(true);
    in.handler = [seen](const rt::Context& ctx, ydb::HookUpdateInput& in) -> rt::Result<ydb::SqlResult> {
      // One entry is added each time the hook is entered, so a single entry at the end also shows
      // that a second Next did not enter it again.
      seen->push_back(in.Condition);
      auto first = in.Next(ctx);
      if (first.err) return first;
      // The first Next put " WHERE " back and cleared the mark, so this one must not add it a
      // second time. Both statements sent have to be the same text.
      return in.Next(ctx);
    };
    in.Model = m;
    in.Table = m->tables;
    in.Data = rt::AnyMap{{"nickname", rt::Any("renamed")}};
    // The leading " WHERE " has to be spelled just so, spaces and capitals included, for it to be
    // taken off: the hook then sees "`id`=?".
    in.Condition = " WHERE `id`=?";
    in.Args = {1};
    return in.Next(m->GetCtx());
  };
  auto remove = [](const rt::Ptr<ydb::Model>& m, std::vector<std::string>* seen) {
    ydb::HookDeleteInput in;
    in.link = m->getLink(true);
    in.handler = [seen](const rt::Context& ctx, ydb::HookDeleteInput& in) -> rt::Result<ydb::SqlResult> {
      seen->push_back(in.Condition);
      return in.Next(ctx);
    };
    in.Model = m;
    in.Table = m->tables;
    in.Condition = " WHERE `id`=?";
    in.Args = {1};
    return in.Next(m->GetCtx());
  };
  const std::vector<Case> cases = {
      {"update, Next twice", update, "UPDATE `user` SET `nickname`=? WHERE `id`=?",
       "SELECT count(*) AS n FROM user WHERE nickname='renamed'", 1},
      {"delete", remove, "DELETE FROM `user` WHERE `id`=?", "SELECT count(*) AS n FROM user WHERE id=1", 0},
  };
  for (const Case& c : cases) {
    // The fixture is set up again for each case. Every statement sent is compared with the text of
    // its own case, so the delete case needs a record without the update before it.
    SetUp();
    std::vector<std::string> seen;
    auto [res, err] = c.run(M(), &seen);
    ASSERT_EQ(err, nullptr) << c.name << ": " << testutil::ErrorText(err);
    EXPECT_EQ(seen, std::vector<std::string>{"`id`=?"}) << c.name;
    for (const std::string& sql : Sent("exec")) EXPECT_EQ(sql, c.sent) << c.name;
    // The loop above would pass with nothing sent at all, so this makes sure that at least one
    // statement arrived.
    EXPECT_FALSE(Sent("exec").empty()) << c.name;
    auto [rows, qerr] = db_->Query(rt::Background(), c.check);
    ASSERT_EQ(qerr, nullptr);
    EXPECT_EQ(rows[0].Get("n")->Int64(), c.want) << c.name;
  }
}

TEST_F(HookChain, InsertHookWritesTheTableItNames) {
  auto m = M();
  ydb::HookInsertInput in;
  in.link = m->getLink(true);
  in.handler = [](const rt::Context& ctx, ydb::HookInsertInput& in) -> rt::Result<ydb::SqlResult> {
    // An insert passes Table on as it stands when the statement is built, so no text has to be
    // renamed as for a select.
    in.Table = "account";
    return in.Next(ctx);
  };
  in.Model = m;
  in.Table = m->tables;
  in.Data = rt::Slice<rt::AnyMap>{rt::AnyMap{{"id", rt::Any(9)}, {"nickname", rt::Any("new")}}};
  auto [res, err] = in.Next(m->GetCtx());
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(res.MustGetAffected(), 1);
  EXPECT_EQ(CountOf(db_, "account WHERE id=9"), 1);
  // Together the two counts show that the row went to account in place of user, not to both.
  EXPECT_EQ(CountOf(db_, "user WHERE id=9"), 0);
}

TEST_F(HookChain, IsTransactionFollowsTheLinkAndTheStatementJoinsIt) {
  auto [tx, berr] = db_->Begin(rt::Background());
  ASSERT_EQ(berr, nullptr) << testutil::ErrorText(berr);
  auto m = M();
  ydb::HookInsertInput in;
  // The link wraps the transaction begun above, so the insert runs inside it and IsTransaction
  // answers from it.
  in.link = rt::Ptr<ydb::Link>(std::make_shared<ydb::txLink>(tx->GetSqlTX()));
  bool inTransaction = false;
  in.handler = [&inTransaction](const rt::Context& ctx, ydb::HookInsertInput& in) -> rt::Result<ydb::SqlResult> {
    // Asked inside the hook, before the statement is sent. The result is kept in a captured
    // variable because the input's return value does not carry it.
    inTransaction = in.IsTransaction();
    return in.Next(ctx);
  };
  in.Model = m;
  in.Table = m->tables;
  in.Data = rt::Slice<rt::AnyMap>{rt::AnyMap{{"id", rt::Any(9)}}};
  ASSERT_EQ(in.Next(m->GetCtx()).err, nullptr);
  EXPECT_TRUE(inTransaction);
  ASSERT_EQ(tx->Rollback(), nullptr);
  // The insert succeeded, so the missing row can only come from the rollback. Had the statement
  // run outside the transaction, id 9 would still be there.
  EXPECT_EQ(CountOf(db_, "user WHERE id=9"), 0);

  // Only the link is set, which is enough because IsTransaction looks at nothing else.
  ydb::HookInsertInput plain;
  plain.link = m->getLink(true);
  EXPECT_FALSE(plain.IsTransaction());
}

TEST_F(HookChain, ModelStatementsPassTheirHooks) {
  Exec("CREATE TABLE user_1(id INTEGER PRIMARY KEY, nickname TEXT)");
  Exec("INSERT INTO user_1 VALUES(5,'five')");
  std::vector<std::string> conditions;
  ydb::HookHandler hooks;
  hooks.Select = [](const rt::Context& ctx, ydb::HookSelectInput& in) -> rt::Result<ydb::Result> {
    in.Table = "user_1";
    return in.Next(ctx);
  };
  hooks.Update = [&conditions](const rt::Context& ctx, ydb::HookUpdateInput& in) -> rt::Result<ydb::SqlResult> {
    conditions.push_back(in.Condition);
    return in.Next(ctx);
  };
  hooks.Delete = [&conditions](const rt::Context& ctx, ydb::HookDeleteInput& in) -> rt::Result<ydb::SqlResult> {
    conditions.push_back(in.Condition);
    return in.Next(ctx);
  };
  // Clears the record after the table is made, or the CREATE and INSERT above would show up among
  // the exec statements compared below.
  rec_->Clear();
  auto [rows, err] = M()->Hook(hooks)->All();
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  // Id 5 was put into user_1 only, so this row shows that All passed through the select hook.
  EXPECT_EQ(Column(rows, "id"), std::vector<std::int64_t>{5});
  ASSERT_EQ(M()->Hook(hooks)->Data(rt::AnyMap{{"nickname", rt::Any("x")}})->Where("id", 2)->Update().err, nullptr);
  ASSERT_EQ(M()->Hook(hooks)->Where("id", 3)->Delete().err, nullptr);
  // Only the update and delete hooks add to the list, in the order the two statements ran. The
  // statements compared below have their WHERE again.
  EXPECT_EQ(conditions, (std::vector<std::string>{"`id`=?", "`id`=?"}));
  EXPECT_EQ(Sent("query"), std::vector<std::string>{"SELECT * FROM `user_1`"});
  EXPECT_EQ(Sent("exec"), (std::vector<std::string>{"UPDATE `user` SET `nickname`=? WHERE `id`=?",
                                                    "DELETE FROM `user` WHERE `id`=?"}));
  EXPECT_EQ(CountOf(db_, "user WHERE id=2 AND nickname='x'"), 1);
  EXPECT_EQ(CountOf(db_, "user WHERE id=3"), 0);
}

TEST_F(HookChain, ErrorsOfTheHookAndOfTheDatabaseAreReturned) {
  ydb::HookHandler hooks;
  // This hook never calls Next, so its error is returned as it is and no statement is sent.
  hooks.Select = [](const rt::Context&, ydb::HookSelectInput&) -> rt::Result<ydb::Result> {
    return {{}, yerror::New("refused by the hook")};
  };
  ydb::HookSelectInput refused = SelectInput(M()->Hook(hooks), "SELECT * FROM `user`");
  EXPECT_EQ(testutil::ErrorText(refused.Next(rt::Background()).err), "refused by the hook");
  // Without a hook the statement goes straight to the database. Only the presence of an error is
  // checked, since its text belongs to the driver.
  ydb::HookSelectInput broken = SelectInput(M(), "SELECT * FROM `no_such_table`");
  EXPECT_NE(broken.Next(M()->GetCtx()).err, nullptr);
}

}  // namespace
