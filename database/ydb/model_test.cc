/*
 * Checks what the model's chained calls leave in its fields: the table text, order and group
 * texts, options, conditions and arguments. Most tests only build and compare, while two also run
 * the table text on the SQLite handle to see that it is accepted and selects the expected rows. A
 * plain model changes itself and returns itself, whereas one made with Safe() hands back a copy
 * from the calls that change it, so the tests compare pointers as well as texts. Links and
 * transactions are covered by asking the model which link it would use.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/ydb/model_fixture_test.h"
#include "database/ydb/tx.h"
#include "internal/rt/format.h"
#include "util/yconv/yconv.h"

namespace {

using ModelPtr = rt::Ptr<ydb::Model>;

// The record names no table, so its type name supplies one: UserDetail becomes user_detail.
struct UserDetail {
  YX_RECORD(UserDetail, "example.com/app/model");
  YX_FIELD(Uid, "", rt::Int);
};

class ModelBuild : public ydbtest::ModelTest {};

TEST_F(ModelBuild, NewModelHasItsInitialValues) {
  rt::Ptr<ydb::DB> prefixed = Handle("t_");
  ModelPtr m = prefixed->GetCore()->Model({"user"});
  EXPECT_EQ(m->tables, "`t_user`");
  EXPECT_EQ(m->tablesInit, "`t_user`");
  EXPECT_EQ(m->fields, "*");
  // Start and offset begin at -1 while limit begins at 0, so a test for "not set" differs between
  // them.
  EXPECT_EQ(m->start, -1);
  EXPECT_EQ(m->offset, -1);
  EXPECT_EQ(m->limit, 0);
  EXPECT_TRUE(m->filter);
  EXPECT_FALSE(m->safe);
  EXPECT_TRUE(m->whereBuilder->whereHolder().empty());
  EXPECT_EQ(m->whereBuilder->Build().sql, "");
}

struct TableCase {
  const char* name;
  // Takes the fixture because M() makes the model on the handle of the running test, which a case
  // cannot hold by itself.
  std::function<ModelPtr(ModelBuild&)> build;
  std::string tables;
};

TEST_F(ModelBuild, TableTextsOfCreationAliasAndJoins) {
  // An alias given as an argument is quoted, but one given through As() is written as it is. As()
  // applies to the last join if there is one, and puts the alias before ON. In a join two
  // arguments are table and condition, three are table, alias and condition. A sub-query gets
  // parentheses only when it has none of its own.
  const std::vector<TableCase> cases = {
      {"two names", [](ModelBuild& t) { return t.M({"user", "u"}); }, "`user` AS `u`"},
      {"third name ignored", [](ModelBuild& t) { return t.M({"user", "u", "x"}); }, "`user` AS `u`"},
      {"no name", [](ModelBuild& t) { return t.M({}); }, ""},
      {"record", [](ModelBuild& t) { return t.M({UserDetail{}}); }, "`user_detail`"},
      {"list of tables", [](ModelBuild& t) { return t.M({"user u, user_detail ud"}); }, "`user` u,`user_detail` ud"},
      {"alias", [](ModelBuild& t) { return t.M()->As("u"); }, "`user` AS u"},
      {"alias of the last join",
       [](ModelBuild& t) { return t.M()->LeftJoin("user_detail", "ud.uid=u.uid")->As("ud"); },
       "`user` LEFT JOIN `user_detail` AS ud ON (ud.uid=u.uid)"},
      {"alias on no table", [](ModelBuild& t) { return t.M({})->As("u"); }, ""},
      {"join with alias", [](ModelBuild& t) { return t.M()->LeftJoin("user_detail", "ud", "ud.uid=u.uid"); },
       "`user` LEFT JOIN `user_detail` AS `ud` ON (ud.uid=u.uid)"},
      {"join alone", [](ModelBuild& t) { return t.M()->RightJoin("user_detail"); },
       "`user` RIGHT JOIN `user_detail`"},
      {"sub-query join", [](ModelBuild& t) { return t.M()->InnerJoin("SELECT id FROM t", "x", "x.id=u.id"); },
       "`user` INNER JOIN (SELECT id FROM t) AS `x` ON (x.id=u.id)"},
      {"sub-query in parentheses", [](ModelBuild& t) { return t.M()->InnerJoin("(select id from t)", "x", "x.id=u.id"); },
       "`user` INNER JOIN (select id from t) AS `x` ON (x.id=u.id)"},
      {"join on a field", [](ModelBuild& t) { return t.M()->InnerJoinOnField("user_detail", "uid"); },
       "`user` INNER JOIN `user_detail` ON (`user`.`uid`=`user_detail`.`uid`)"},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.build(*this)->tables, c.tables);
  }
}

TEST_F(ModelBuild, SubQueryTableKeepsItsTextAndArguments) {
  // A table text that is already a sub-query is neither quoted nor changed, and its value goes to
  // extraArgs for the "?" inside it.
  ModelPtr m = M({"(SELECT * FROM user WHERE id>?) AS a", 1});
  EXPECT_EQ(m->tables, "(SELECT * FROM user WHERE id>?) AS a");
  EXPECT_EQ(rt::Sprintf("%v", m->extraArgs), "[1]");

  // Here the model itself is the argument: its statement replaces the "?" in parentheses, and its
  // own 17 moves to extraArgs, so that placeholders and values still pair up when the query below
  // runs.
  ModelPtr sub = M()->Where("age>?", 17);
  ModelPtr from = M({"? AS s", sub});
  EXPECT_EQ(from->tables, "(SELECT * FROM `user` WHERE age>?) AS s");
  EXPECT_EQ(rt::Sprintf("%v", from->extraArgs), "[17]");
  auto [res, err] = db_->Query(rt::Background(), "SELECT count(*) AS n FROM " + from->tables, from->extraArgs);
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(res[0].Get("n")->Int64(), 2);
}

TEST_F(ModelBuild, JoinOnFieldSelectsTheJoinedRows) {
  rt::Ptr<ydb::DB> prefixed = Handle("t_");
  Exec("CREATE TABLE t_user(id INTEGER PRIMARY KEY, uid INTEGER)");
  Exec("CREATE TABLE t_user_detail(uid INTEGER PRIMARY KEY, address TEXT)");
  Exec("INSERT INTO t_user VALUES(1,10),(2,20)");
  Exec("INSERT INTO t_user_detail VALUES(20,'x')");
  // The prefix has to reach the joined table and both qualifiers in ON, not just the first table.
  // Only uid 20 is in both tables, so the join leaves the user with id 2.
  ModelPtr m = prefixed->GetCore()->Model({"user"})->InnerJoinOnField("user_detail", "uid");
  EXPECT_EQ(m->tables, "`t_user` INNER JOIN `t_user_detail` ON (`t_user`.`uid`=`t_user_detail`.`uid`)");
  auto [res, err] = db_->Query(rt::Background(), "SELECT `t_user`.id FROM " + m->tables);
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  ASSERT_EQ(res.Len(), 1);
  EXPECT_EQ(res[0].Get("id")->Int64(), 2);
}

TEST_F(ModelBuild, OrderGroupLockAndOptions) {
  // Within an order text only the column is quoted and the direction is kept. Repeated calls
  // append, but a raw expression is taken unquoted and OrderRandom drops the order set before it.
  EXPECT_EQ(M()->Order("id desc")->Order("name")->orderBy, "`id` desc,`name`");
  EXPECT_EQ(M()->Order("id", "desc")->orderBy, "`id` desc");
  EXPECT_EQ(M()->Order("id", ydb::Raw("FIELD(id, 3, 1)"))->orderBy, "FIELD(id, 3, 1)");
  EXPECT_EQ(M()->Order("id")->OrderRandom()->orderBy, "RAND()");
  // An empty column name adds nothing, not even a comma.
  EXPECT_EQ(M()->OrderAsc("id")->OrderDesc("age")->OrderAsc("")->orderBy, "`id` ASC,`age` DESC");
  EXPECT_EQ(M()->Group("a", "b")->Group("c")->groupBy, "`a`,`b`,`c`");
  EXPECT_EQ(M()->OmitEmpty()->OmitNil()->option, 120);
  EXPECT_EQ(M()->OmitEmptyData()->OmitNilWhere()->option, 48);
  EXPECT_EQ(M()->LockUpdate()->lockInfo, "FOR UPDATE");
  // A model holds one lock text, so the later call replaces the earlier one.
  EXPECT_EQ(M()->LockUpdate()->LockShared()->lockInfo, "LOCK IN SHARE MODE");
  ModelPtr args = M()->Args(1, 2);
  // One Args call adds one element, a list of its values, so two values give a length of 1.
  ASSERT_EQ(args->extraArgs.Len(), 1u);
  EXPECT_EQ(rt::Sprintf("%v", args->extraArgs[0]), "[1 2]");
}

TEST_F(ModelBuild, SafeModelCopiesUnsafeModelChangesItself) {
  ModelPtr base = M()->Safe();
  // Two chains start from the same safe base. Neither may see the other's condition, and the base
  // must stay empty, which is what makes it reusable.
  ModelPtr a = base->Where("id", 1)->Order("id");
  ModelPtr b = base->Where("age", 30);
  EXPECT_NE(a.get(), base.get());
  EXPECT_EQ(base->whereBuilder->Build().sql, "");
  EXPECT_EQ(base->orderBy, "");
  EXPECT_EQ(a->whereBuilder->Build().sql, "`id`=?");
  EXPECT_EQ(b->whereBuilder->Build().sql, "`age`=?");
  // A copy's conditions follow the copy's own options.
  ModelPtr c = base->Where("nickname", "")->OmitEmptyWhere();
  // The option is set after the condition and still drops it, because the conditions become text
  // only in Build(). The copy's builder must therefore look at the copy and not at the base.
  EXPECT_EQ(c->whereBuilder->Build().sql, "");
  // Operations that change nothing return the model itself.
  EXPECT_EQ(base->Order().get(), base.get());
  EXPECT_EQ(base->Group().get(), base.get());
  EXPECT_EQ(base->OrderAsc("").get(), base.get());
  EXPECT_EQ(base->Fields().get(), base.get());
  EXPECT_EQ(base->Ctx(std::nullopt).get(), base.get());

  ModelPtr plain = M();
  // Without Safe() the same object comes back, so ignoring the return value loses nothing.
  EXPECT_EQ(plain->Where("id", 1).get(), plain.get());
  EXPECT_EQ(plain->whereBuilder->Build().sql, "`id`=?");
}

TEST_F(ModelBuild, ContextReachesTheHandle) {
  const rt::Context ctx = rt::WithValue(rt::Background(), rt::Any(std::string("k")), rt::Any(std::string("v")));
  ModelPtr m = M()->Ctx(ctx);
  EXPECT_EQ(yconv::String(m->GetCtx().Value(rt::Any(std::string("k")))), "v");
  EXPECT_EQ(m->Where("id", 1)->whereBuilder->Build().sql, "`id`=?");
}

TEST_F(ModelBuild, CloneIsIndependent) {
  ModelPtr m = M()->Where("id", 1)->Args(5);
  ModelPtr c = m->Clone();
  // The model is not a safe one, so these calls change c in place; a builder or argument list
  // shared with m would show up in the checks on m. A single condition stays bare, while two are
  // each put in parentheses and joined with AND.
  c->Where("age", 2)->Args(6);
  EXPECT_EQ(m->whereBuilder->Build().sql, "`id`=?");
  EXPECT_EQ(m->extraArgs.Len(), 1u);
  EXPECT_EQ(c->whereBuilder->Build().sql, "(`id`=?) AND (`age`=?)");
  EXPECT_EQ(c->extraArgs.Len(), 2u);
}

TEST_F(ModelBuild, HandlersRunInOrder) {
  ModelPtr m = M()->Handler({[](ModelPtr x) { return x->Where("id", 1); }, [](ModelPtr x) { return x->Order("id"); }});
  EXPECT_EQ(m->whereBuilder->Build().sql, "`id`=?");
  EXPECT_EQ(m->orderBy, "`id`");
}

TEST_F(ModelBuild, PrimaryKeyIsTheFirstKeyColumnInColumnOrder) {
  EXPECT_EQ(M()->getPrimaryKey(), "id");
  EXPECT_EQ(M({"pair"})->getPrimaryKey(), "b");
  // An empty name is the answer for a table without a key, for a model without a table and for
  // columns that cannot be read; none of these raises an error here.
  EXPECT_EQ(M({"account"})->getPrimaryKey(), "");
  EXPECT_EQ(M({})->getPrimaryKey(), "");
  EXPECT_EQ(M({"unreadable_x"})->getPrimaryKey(), "");
  // Without a key the value is an ordinary condition.
  EXPECT_EQ(M({"account"})->WherePri("id=1")->whereBuilder->Build().sql, "id=1");
}

TEST_F(ModelBuild, LinksByTypeAndTransaction) {
  EXPECT_TRUE(M()->getLink(true)->IsOnMaster());
  EXPECT_FALSE(M()->getLink(false)->IsTransaction());
  rt::Ptr<ydb::TX> begun = Begin(db_);
  ASSERT_TRUE(begun);
  // Slave() and getLink(false) both ask for a reading link, yet the transaction takes precedence,
  // so that reads see its own writes.
  ModelPtr m = begun->Model({"user"})->Slave();
  EXPECT_EQ(m->tx.get(), begun.get());
  EXPECT_TRUE(m->getLink(false)->IsTransaction());
  EXPECT_TRUE(M()->TX(begun)->getLink(false)->IsTransaction());
  // Raw() makes a model for another statement but must carry the transaction along, or the
  // statement would run outside it.
  ModelPtr raw = m->Raw("SELECT 1");
  EXPECT_EQ(raw->rawSql, "SELECT 1");
  EXPECT_EQ(raw->tx.get(), begun.get());
  ASSERT_EQ(Finish(begun, false), nullptr);
}

TEST_F(ModelBuild, RawAndWith) {
  ModelPtr raw = db_->GetCore()->RawModel("SELECT * FROM user WHERE id=?", {1});
  EXPECT_EQ(raw->rawSql, "SELECT * FROM user WHERE id=?");
  // A raw statement brings its own tables, so the table text stays empty.
  EXPECT_EQ(raw->tables, "");
  EXPECT_EQ(rt::Sprintf("%v", raw->extraArgs), "[1]");
  ModelPtr with = db_->GetCore()->With({UserDetail{}});
  EXPECT_EQ(with->tables, "`user_detail`");
  // Core::With only takes the table from the record, while With on a model adds to withArray;
  // hence one entry after both calls and not two.
  EXPECT_EQ(with->With({UserDetail{}})->withArray.Len(), 1u);
}

}  // namespace
