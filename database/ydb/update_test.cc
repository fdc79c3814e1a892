/*
 * Runs DoUpdate and DoDelete against a table of one row and checks the statement text, and where
 * it matters the bound values and the resulting row. The fixture sets up id 1 with views 10 and a
 * 0, from which the counter tests derive their numbers. The condition is passed with its own
 * leading space, because DoUpdate appends it to the statement unchanged.
 */
#include <gtest/gtest.h>

#include "database/ydb/core_fixture_test.h"
#include "errors/ycode/ycode.h"

namespace {

using testutil::ErrorText;

struct Post {
  YX_RECORD(Post, "example.com/app/model");
  YX_FIELD(Title, R"(orm:"title")", std::string);
  YX_FIELD(Views, R"(orm:"views")", rt::Int);
};

class Update : public ydbtest::CoreOps {
 protected:
  Update() : CoreOps({"CREATE TABLE t(id INTEGER PRIMARY KEY, title TEXT, views INTEGER, a INTEGER)",
                    "INSERT INTO t(id, title, views, a) VALUES(1, 'x', 10, 0)"}) {}
  rt::Int Views() {
    auto [v, err] = db_->GetValue(rt::Background(), "SELECT views FROM t WHERE id=1");
    EXPECT_EQ(err, nullptr) << ErrorText(err);
    return v.Int();
  }
};

// views is 10, so the counter of -3 leaves 7. The bound value is 3.0, a double, because the sign
// moved into the SQL text.
TEST_F(Update, CounterSubtractsItsAbsoluteValue) {
  ydb::Counter views{};
  views.Field = "views";
  views.Value = -3;
  auto [res, err] = db_->DoUpdate(rt::Background(), nullptr, "t", rt::Any(rt::AnyMap{{"views", rt::Any(views)}}),
                                  " WHERE id=?", {1});
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(Execs(), std::vector<std::string>{"UPDATE `t` SET `views`=`views`-? WHERE id=?"});
  EXPECT_EQ(LastExecArgs(), (ysql::Values{3.0, std::int64_t(1)}));
  EXPECT_EQ(Views(), 7);
}

// The columns come in table order, whatever the order of the map, and nosuch is dropped. The
// counter names another field, so views becomes a + 2; SQL reads the old a of 0, not the 5 set in
// the same statement, which gives 2.
TEST_F(Update, AssignmentsByKindInColumnOrder) {
  ydb::Counter up{};
  up.Field = "a";
  up.Value = 2;
  rt::AnyMap data{{"nosuch", rt::Any(rt::Int(1))},
                  {"views", rt::Any(rt::New<ydb::Counter>(up))},
                  {"title", rt::Any(ydb::Raw("title || '!'"))},
                  {"a", rt::Any(rt::Int(5))}};
  auto [res, err] = db_->DoUpdate(rt::Background(), nullptr, "t", rt::Any(data), " WHERE id=?", {1});
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(Execs(), std::vector<std::string>{"UPDATE `t` SET `title`=title || '!',`views`=`a`+?,`a`=? WHERE id=?"});
  EXPECT_EQ(LastExecArgs(), (ysql::Values{2.0, std::int64_t(5), std::int64_t(1)}));
  EXPECT_EQ(Views(), 2);
}

TEST_F(Update, ARecordIsConverted) {
  Post p{};
  p.Title = "new";
  p.Views = 4;
  auto [res, err] = db_->DoUpdate(rt::Background(), nullptr, "t", rt::Any(p), " WHERE id=?", {1});
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(Execs(), std::vector<std::string>{"UPDATE `t` SET `title`=?,`views`=? WHERE id=?"});
  EXPECT_EQ(Views(), 4);
}

// Text goes into SET as it stands and binds nothing, so the only bound value is that of the
// condition.
TEST_F(Update, TextDataIsTheAssignments) {
  auto [res, err] = db_->DoUpdate(rt::Background(), nullptr, "t", rt::Any("a=1"), " WHERE id=?", {1});
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(Execs(), std::vector<std::string>{"UPDATE `t` SET a=1 WHERE id=?"});
  auto [n, nerr] = res.RowsAffected();
  EXPECT_EQ(n, 1);
}

// A counter of 0 is skipped and the unknown column x is dropped, so no assignment is left. The
// error comes before a statement is sent.
TEST_F(Update, NothingToSetIsRefused) {
  ydb::Counter zero{};
  zero.Field = "views";
  const rt::Any cases[] = {rt::Any(rt::AnyMap{{"views", rt::Any(zero)}}), rt::Any(rt::AnyMap{{"x", rt::Any(1)}}),
                           rt::Any(""), rt::Any()};
  for (const rt::Any& data : cases) {
    auto [res, err] = db_->DoUpdate(rt::Background(), nullptr, "t", data, " WHERE id=?", {1});
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(CodeOf(err), ycode::CodeMissingParameter.Code());
    EXPECT_EQ(err->Error(), "data cannot be empty");
  }
  EXPECT_TRUE(Execs().empty());
}

TEST_F(Update, DeleteAppendsTheCondition) {
  auto [res, err] = db_->DoDelete(rt::Background(), nullptr, "t", " WHERE id=?", {1});
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(Execs(), std::vector<std::string>{"DELETE FROM `t` WHERE id=?"});
  EXPECT_EQ(CountOf(db_, "t"), 0);
}

}  // namespace
