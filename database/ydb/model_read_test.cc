// The model's reads on a SQLite file: the exact statement and arguments
// (with MySQL's backquotes) and the rows each statement returns.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/ydb/model_fixture_test.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"

namespace ydbtest {
namespace {

using Make = std::function<rt::Ptr<ydb::Model>(ModelTest&)>;

// One read and what it must give: the statement's text, its arguments in placeholder order, and
// the ids of the rows in the order they arrive.
struct RowsCase {
  const char* name;
  // Takes the running test, so that a model is built on that test's database when its case is
  // reached and not when the table of cases is written.
  Make make;
  std::string sql;
  ysql::Values args;
  std::vector<std::int64_t> ids;
};

class ModelReads : public ModelTest {
 protected:
  // Each model's All sends the one statement and reads the rows of ids.
  void ExpectRows(const std::vector<RowsCase>& cases) {
    for (const RowsCase& c : cases) {
      SCOPED_TRACE(c.name);
      rt::Ptr<ydb::Model> m = c.make(*this);
      // Cleared after the model is built, so that only what All sends is compared.
      rec_->Clear();
      auto [result, err] = m->All();
      ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
      ExpectOneSelect(c.sql, c.args);
      EXPECT_EQ(IdsOf(result), c.ids);
    }
  }
  // The statements the reads sent, without the catalogue's.
  std::vector<ysqltest::Call> Selects() const {
    std::vector<ysqltest::Call> out;
    for (const auto& call : rec_->Calls()) {
      if (call.kind == "query" && !call.sql.starts_with("PRAGMA") && !call.sql.starts_with("SELECT name FROM pragma")) {
        out.push_back(call);
      }
    }
    return out;
  }
  // Every row must hold an id column; the order of the rows is kept, which lets a case check its
  // ORDER BY.
  std::vector<std::int64_t> IdsOf(const ydb::Result& result) {
    std::vector<std::int64_t> ids;
    for (const ydb::Record& row : result) ids.push_back(row.Get("id")->Int64());
    return ids;
  }
  // A read of an empty column name gives 0 and sends nothing.
  template <class Read>
  void ExpectZeroWithoutSelect(const Read& read) {
    rec_->Clear();
    auto [v, err] = read();
    EXPECT_EQ(err, nullptr);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(Selects().empty());
  }
  // Looks at all selects since the last Clear, so a test must clear the recorder between two reads
  // it checks. The size is asserted first because sent[0] needs an element.
  void ExpectOneSelect(const std::string& sql, const ysql::Values& args) {
    const auto sent = Selects();
    ASSERT_EQ(sent.size(), 1u) << sql;
    EXPECT_EQ(sent[0].sql, sql);
    EXPECT_EQ(sent[0].args, args) << sql;
  }
};

TEST_F(ModelReads, AllSendsTheStatementOfTheModelAndReadsItsRows) {
  // The fixture's users 1 to 4 have the ages 16, 18, 30 and none. A comparison with the missing
  // age is not true, so "age>17" gives 2 and 3 but not 4. In "page", Page(2, 2) starts at (2-1)*2
  // = 2 and skips two rows. Three limit values match neither branch of doLimit, so no LIMIT is
  // written.
  const std::vector<RowsCase> cases = {
      {"plain", [](ModelTest& t) { return t.M(); }, "SELECT * FROM `user`", {}, {1, 2, 3, 4}},
      {"limit", [](ModelTest& t) { return t.M()->Limit(2); }, "SELECT * FROM `user` LIMIT 2", {}, {1, 2}},
      {"start and limit", [](ModelTest& t) { return t.M()->Limit(1, 2); }, "SELECT * FROM `user` LIMIT 1,2", {}, {2, 3}},
      {"page", [](ModelTest& t) { return t.M()->Page(2, 2); }, "SELECT * FROM `user` LIMIT 2,2", {}, {3, 4}},
      {"page below one", [](ModelTest& t) { return t.M()->Page(0, 3); }, "SELECT * FROM `user` LIMIT 0,3", {}, {1, 2, 3}},
      {"three limit values change nothing", [](ModelTest& t) { return t.M()->Limit(1, 2, 3); }, "SELECT * FROM `user`",
       {}, {1, 2, 3, 4}},
      {"where arguments", [](ModelTest& t) { return t.M()->Where("age>?", 17)->Order("id desc"); },
       "SELECT * FROM `user` WHERE age>? ORDER BY `id` desc", {std::int64_t(17)}, {3, 2}},
      {"fields filtered", [](ModelTest& t) { return t.M()->Fields("id,nickname")->Where("id", 2); },
       "SELECT `id`,`nickname` FROM `user` WHERE `id`=?", {std::int64_t(2)}, {2}},
      {"distinct", [](ModelTest& t) { return t.M()->Fields("id")->Distinct()->Where("id<?", 3); },
       "SELECT DISTINCT `id` FROM `user` WHERE id<?", {std::int64_t(3)}, {1, 2}},
      {"fields excluded", [](ModelTest& t) { return t.M()->FieldsEx("password,age")->Where("id", 1); },
       "SELECT `id`,`nickname`,`uid` FROM `user` WHERE `id`=?", {std::int64_t(1)}, {1}},
      {"fields excluded from a list", [](ModelTest& t) { return t.M()->Fields("id,age")->FieldsEx("age")->Where("id", 1); },
       "SELECT `id` FROM `user` WHERE `id`=?", {std::int64_t(1)}, {1}},
      {"having", [](ModelTest& t) { return t.M()->Fields("max(id) AS id")->Group("age")->Having("age>?", 17); },
       "SELECT max(id) AS id FROM `user` GROUP BY `age` HAVING age>?", {std::int64_t(17)}, {2, 3}},
      {"raw with conditions",
       [](ModelTest& t) { return t.db_->GetCore()->RawModel("SELECT * FROM user WHERE age>?", {17})->Where("id<?", 3); },
       "SELECT * FROM user WHERE age>? AND id<?", {std::int64_t(17), std::int64_t(3)}, {2}},
      {"raw without a where of its own",
       [](ModelTest& t) { return t.db_->GetCore()->RawModel("SELECT * FROM user")->Where("id", 4); },
       "SELECT * FROM user WHERE `id`=?", {std::int64_t(4)}, {4}},
      {"sub-query keeps its order and limit",
       [](ModelTest& t) { return t.M()->Where("id IN ?", t.M()->Fields("id")->OrderDesc("id")->Limit(2)); },
       "SELECT * FROM `user` WHERE id IN (SELECT `id` FROM `user` ORDER BY `id` DESC LIMIT 2)", {}, {3, 4}},
      {"sub-query with arguments before the outer ones",
       [](ModelTest& t) {
         // The sub-query's placeholder stands first in the text, so its 16 must come before the
         // outer 20. The inner select gives ids 2 and 3, and only user 2, aged 18, is below 20.
         return t.M()->Where("id IN ? AND age<?", t.M()->Fields("id")->Where("age>?", 16), 20);
       },
       "SELECT * FROM `user` WHERE id IN (SELECT `id` FROM `user` WHERE age>?) AND age<?",
       {std::int64_t(16), std::int64_t(20)}, {2}},
  };
  ExpectRows(cases);
}

TEST_F(ModelReads, OneValueArrayAndCount) {
  // One adds the LIMIT 1 itself, and the descending order makes the last user the first row.
  auto [one, err1] = M()->Order("id desc")->One();
  ASSERT_EQ(err1, nullptr);
  ExpectOneSelect("SELECT * FROM `user` ORDER BY `id` desc LIMIT 1", {});
  EXPECT_EQ(one.Get("id")->Int64(), 4);
  rec_->Clear();

  // A missing row is no error here: the record is just empty. Arguments given to One act as a
  // condition, as if passed to Where.
  auto [none, err2] = M()->One("id", 99);
  EXPECT_EQ(err2, nullptr);
  EXPECT_TRUE(none.IsEmpty());
  ExpectOneSelect("SELECT * FROM `user` WHERE `id`=? LIMIT 1", {std::int64_t(99)});
  rec_->Clear();

  // The first argument is the column to read; the rest form the condition, here id = 3.
  auto [name, err3] = M()->Value("nickname", "id", 3);
  ASSERT_EQ(err3, nullptr);
  EXPECT_EQ(name.String(), "cid");
  ExpectOneSelect("SELECT `nickname` FROM `user` WHERE `id`=? LIMIT 1", {std::int64_t(3)});
  rec_->Clear();

  // A missing row gives a nil value and no error, so a caller has to test IsNil to tell it from a
  // stored text.
  auto [absent, err4] = M()->Value("nickname", "id", 99);
  EXPECT_EQ(err4, nullptr);
  EXPECT_TRUE(absent.IsNil());
  rec_->Clear();

  auto [ids, err5] = M()->Order("id desc")->Array("id");
  ASSERT_EQ(err5, nullptr);
  std::vector<std::int64_t> got;
  for (const auto& v : ids) got.push_back(v->Int64());
  EXPECT_EQ(got, (std::vector<std::int64_t>{4, 3, 2, 1}));
  ExpectOneSelect("SELECT `id` FROM `user` ORDER BY `id` desc", {});
  rec_->Clear();

  // Both bounds are strict: 16 is left out, 18 and 30 remain, and the user without an age fails
  // both comparisons.
  auto [names, err6] = M()->Array("nickname", "age>? AND age<?", 16, 40);
  ASSERT_EQ(err6, nullptr);
  ASSERT_EQ(names.Len(), 2);
  EXPECT_EQ(names[0]->String(), "bob");
  EXPECT_EQ(names[1]->String(), "cid");
  ExpectOneSelect("SELECT `nickname` FROM `user` WHERE age>? AND age<?", {std::int64_t(16), std::int64_t(40)});
  rec_->Clear();

  // The first "id" is the column to read and the second the one compared with 99. No match gives
  // an empty list without an error.
  auto [empty, err7] = M()->Array("id", "id", 99);
  EXPECT_EQ(err7, nullptr);
  EXPECT_EQ(empty.Len(), 0);
}

// Like RowsCase, but with the number Count returns in place of the ids of the rows.
struct CountCase {
  const char* name;
  Make make;
  std::string sql;
  ysql::Values args;
  rt::Int count;
};

TEST_F(ModelReads, CountSendsTheCountingStatement) {
  // User 4 has no age, which sets two cases apart: GROUP BY makes a group of the missing age and
  // gives 4, while COUNT(DISTINCT age) skips it and gives 3. Groups are counted through an outer
  // select, since the inner one returns a row for each group. With the limit and offset left out,
  // "id>1" counts users 2, 3 and 4. The raw case leaves only user 2, who is over 16 and has an id
  // below 3.
  const std::vector<CountCase> cases = {
      {"plain", [](ModelTest& t) { return t.M(); }, "SELECT COUNT(1) FROM `user`", {}, 4},
      {"grouped counts the groups", [](ModelTest& t) { return t.M()->Group("age"); },
       "SELECT COUNT(1) FROM (SELECT COUNT(1) FROM `user` GROUP BY `age`) count_alias", {}, 4},
      {"distinct field", [](ModelTest& t) { return t.M()->Fields("age")->Distinct(); },
       "SELECT COUNT(DISTINCT age) FROM `user`", {}, 3},
      {"distinct without fields", [](ModelTest& t) { return t.M()->Distinct(); }, "SELECT COUNT(1) FROM `user`", {}, 4},
      {"limit and offset left out", [](ModelTest& t) { return t.M()->Limit(1, 2)->Offset(1)->Where("id>?", 1); },
       "SELECT COUNT(1) FROM `user` WHERE id>?", {std::int64_t(1)}, 3},
      {"raw with its conditions",
       [](ModelTest& t) { return t.db_->GetCore()->RawModel("SELECT * FROM user WHERE age>?", {16})->Where("id<?", 3); },
       "SELECT COUNT(1) FROM (SELECT * FROM user WHERE age>? AND id<?) AS T", {std::int64_t(16), std::int64_t(3)}, 1},
      {"none", [](ModelTest& t) { return t.M()->Where("id", 99); }, "SELECT COUNT(1) FROM `user` WHERE `id`=?",
       {std::int64_t(99)}, 0},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    rt::Ptr<ydb::Model> m = c.make(*this);
    rec_->Clear();
    auto [n, err] = m->Count();
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    ExpectOneSelect(c.sql, c.args);
    EXPECT_EQ(n, c.count);
  }
  // Count takes a condition directly too: the ages 18 and 30 pass, so it gives 2.
  auto [n, err] = M()->Count("age>?", 17);
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(n, 2);
  // Counting a column skips rows where it is NULL, so the user without an age is not among the 3.
  auto [by_column, cerr] = M()->CountColumn("age");
  EXPECT_EQ(cerr, nullptr);
  EXPECT_EQ(by_column, 3);
  ExpectZeroWithoutSelect([&] { return M()->CountColumn(""); });
}

TEST_F(ModelReads, AggregatesOfAColumn) {
  // A table that stays empty, on which MIN, MAX, AVG and SUM give NULL.
  Exec("CREATE TABLE no_rows(age INTEGER)");
  struct Case {
    const char* name;
    // The aggregate to call, held as a function so that each case can run on the user table and
    // again on the empty one.
    std::function<rt::Result<double>(rt::Ptr<ydb::Model>)> read;
    std::string sql;
    double value;
  };
  // The sum is 16+18+30 = 64. AVG divides by the three ages present and not by the four rows,
  // hence 64/3.
  const std::vector<Case> cases = {
      {"min", [](rt::Ptr<ydb::Model> m) { return m->Min("age"); }, "SELECT MIN(`age`) FROM `user` LIMIT 1", 16},
      {"max", [](rt::Ptr<ydb::Model> m) { return m->Max("age"); }, "SELECT MAX(`age`) FROM `user` LIMIT 1", 30},
      {"avg", [](rt::Ptr<ydb::Model> m) { return m->Avg("age"); }, "SELECT AVG(`age`) FROM `user` LIMIT 1", 64.0 / 3},
      {"sum", [](rt::Ptr<ydb::Model> m) { return m->Sum("age"); }, "SELECT SUM(`age`) FROM `user` LIMIT 1", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec_->Clear();
    auto [v, err] = c.read(M());
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    EXPECT_DOUBLE_EQ(v, c.value);
    // Must come before the read of the empty table, which would add a second select to the record.
    ExpectOneSelect(c.sql, {});
    // An empty table's aggregate is no value at all: 0.
    auto [e, eerr] = c.read(M({"no_rows"}));
    EXPECT_EQ(eerr, nullptr);
    EXPECT_EQ(e, 0);
  }
  ExpectZeroWithoutSelect([&] { return M()->Sum(""); });
}

TEST_F(ModelReads, AllAndCountAgreeWithTheRows) {
  // The total leaves out the limit: two users are over 16, though only the first of them is read.
  auto [rows, total, err] = M()->Where("age>?", 16)->Limit(1)->AllAndCount(false);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(total, 2);
  EXPECT_EQ(IdsOf(rows), (std::vector<std::int64_t>{2}));
  // The count goes out first, because its result decides whether the rows are read at all.
  const auto sent = Selects();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].sql, "SELECT COUNT(1) FROM `user` WHERE age>?");
  EXPECT_EQ(sent[1].sql, "SELECT * FROM `user` WHERE age>? LIMIT 1");

  rec_->Clear();
  auto [none, zero, zerr] = M()->Where("id", 99)->AllAndCount(false);
  EXPECT_EQ(zerr, nullptr);
  EXPECT_EQ(zero, 0);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(Selects().size(), 1u) << "a zero count runs no select";

  // A raw model's total counts the rows its conditions give.
  rt::Ptr<ydb::Model> raw = db_->GetCore()->RawModel("SELECT * FROM user")->Where("age>?", 17);
  // The ages 18 and 30 pass the condition added to the raw text, so the total and the rows must
  // both come to 2.
  auto [raw_rows, raw_total, rerr] = raw->AllAndCount(false);
  ASSERT_EQ(rerr, nullptr);
  EXPECT_EQ(raw_total, raw_rows.Len());
  EXPECT_EQ(raw_total, 2);

  rec_->Clear();
  // With true the count uses the model's distinct field and gives the three ages present.
  auto [fields_rows, fields_total, ferr] = M()->Fields("age")->Distinct()->AllAndCount(true);
  ASSERT_EQ(ferr, nullptr);
  EXPECT_EQ(fields_total, 3);
  EXPECT_EQ(Selects()[0].sql, "SELECT COUNT(DISTINCT age) FROM `user`");
}

TEST_F(ModelReads, TextsThatOnlyOtherDialectsRun) {
  struct Case {
    const char* name;
    Make make;
    // Chooses the form of the statement: the plain select or the counting one.
    rt::Int kind;
    // When true, a model without a limit of its own gets LIMIT 1, as the two cases that set it
    // show.
    bool limit1;
    std::string sql;
  };
  // Offset(0) still writes OFFSET 0, so a zero offset differs from one never set. The counting
  // case drops Limit(3) but keeps the order and the lock inside the sub-query. With a join, the
  // plain name id is written as `user`.`id`, since a bare column could belong to either table.
  const std::vector<Case> cases = {
      {"limit and offset", [](ModelTest& t) { return t.M()->Limit(20, 10)->Offset(5); }, ydb::Model::queryTypeNormal,
       false, "SELECT * FROM `user` LIMIT 20,10 OFFSET 5"},
      {"offset alone", [](ModelTest& t) { return t.M()->Offset(0); }, ydb::Model::queryTypeNormal, true,
       "SELECT * FROM `user` LIMIT 1 OFFSET 0"},
      {"shared lock", [](ModelTest& t) { return t.M()->Where("id", 1)->LockShared(); }, ydb::Model::queryTypeNormal,
       true, "SELECT * FROM `user` WHERE `id`=? LIMIT 1 LOCK IN SHARE MODE"},
      {"count keeps group, having, order and lock",
       [](ModelTest& t) { return t.M()->Group("age")->Having("age>?", 1)->Order("age")->LockUpdate()->Limit(3); },
       ydb::Model::queryTypeCount, false,
       "SELECT COUNT(1) FROM (SELECT COUNT(1) FROM `user` GROUP BY `age` HAVING age>? ORDER BY `age` FOR UPDATE) "
       "count_alias"},
      {"joined columns take the primary table's prefix",
       [](ModelTest& t) { return t.M()->LeftJoin("user_detail", "ud", "ud.uid=user.uid")->Where("id", 1); },
       ydb::Model::queryTypeNormal, false,
       "SELECT * FROM `user` LEFT JOIN `user_detail` AS `ud` ON (ud.uid=user.uid) WHERE `user`.`id`=?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::Ptr<ydb::Model> m = c.make(*this);
    // Compares only the text and does not run the statement, so SQLite need not understand it.
    EXPECT_EQ(m->getFormattedSqlAndArgs(m->GetCtx(), c.kind, c.limit1).sql, c.sql);
  }
}

TEST_F(ModelReads, UnionsOfModels) {
  // Each part carries one argument: 1, 2 and 20. The third gives its condition inside the table
  // text, which therefore goes into the statement unquoted.
  const std::vector<rt::Ptr<ydb::Model>> parts = {M()->Where("id", 1), M()->Fields("id")->Where("id", 2),
                                                   db_->GetCore()->Model({"user WHERE age>?", 20})};
  // The second union starts from a model of "account", yet that table is nowhere in the expected
  // text: only the models passed in count.
  const struct {
    rt::Ptr<ydb::Model> union_model;
    std::string sql;
  } cases[] = {
      {db_->GetCore()->Union(parts),
       "(SELECT * FROM `user` WHERE `id`=?) UNION (SELECT `id` FROM `user` WHERE `id`=?) UNION (SELECT * FROM user "
       "WHERE age>?)"},
      {M({"account"})->UnionAll(parts),
       "(SELECT * FROM `user` WHERE `id`=?) UNION ALL (SELECT `id` FROM `user` WHERE `id`=?) UNION ALL (SELECT * "
       "FROM user WHERE age>?)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.union_model->rawSql, c.sql);
    // The arguments follow the order of the parts, as the placeholders in the joined text do.
    EXPECT_EQ(yconv::String(rt::Any(c.union_model->extraArgs)), "[1,2,20]");
  }
}

TEST_F(ModelReads, ChunkReadsPagesFromTheStartRow) {
  Exec("CREATE TABLE many(id INTEGER PRIMARY KEY)");
  // The recursion starts at 0 and adds its last row from 448, so the table holds the 450 ids 0 to
  // 449.
  Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<449) INSERT INTO many SELECT i FROM n");
  struct Case {
    const char* name;
    Make make;
    rt::Int size;
    std::vector<std::pair<std::int64_t, std::int64_t>> pages;  // first and last id of each page
  };
  // Chunk keeps the model's start row but puts its own size in place of the limit: Limit(300, 10)
  // read by 100 gives 300 to 399, then the 50 rows left. Page(3, 100) starts at 200. The last case
  // splits 300 rows into two full pages and expects no further call with an empty one.
  const std::vector<Case> cases = {
      {"from a start row", [](ModelTest& t) { return t.M({"many"})->Limit(300, 10); }, 100, {{300, 399}, {400, 449}}},
      {"from a page", [](ModelTest& t) { return t.M({"many"})->Page(3, 100); }, 100, {{200, 299}, {300, 399}, {400, 449}}},
      {"from the first row", [](ModelTest& t) { return t.M({"many"})->Where("id<?", 300); }, 150, {{0, 149}, {150, 299}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::int64_t, std::int64_t>> pages;
    // The order by id fixes which rows fall on which page; without an ORDER BY a database promises
    // no order between two selects.
    c.make(*this)->Order("id")->Chunk(c.size, [&](ydb::Result rows, rt::error err) {
      EXPECT_EQ(err, nullptr);
      // Indexing the first and last row relies on the handler being given no empty page when there
      // is no error.
      pages.emplace_back(rows[0].Get("id")->Int64(), rows[rows.Len() - 1].Get("id")->Int64());
      return true;
    });
    EXPECT_EQ(pages, c.pages);
  }
  int calls = 0;
  // The first call returns true (1 < 2) and the second false (2 < 2), so three of the five pages
  // of 100 are left unread.
  M({"many"})->Chunk(100, [&](ydb::Result, rt::error) { return ++calls < 2; });
  EXPECT_EQ(calls, 2) << "a handler returning false ends the pages";
  rt::error seen;
  // A failed read reaches the handler as an empty result with the error. The handler returns true,
  // so it is the error that has to end the reading.
  M({"no_such_table"})->Chunk(10, [&](ydb::Result rows, rt::error err) {
    EXPECT_TRUE(rows.IsEmpty());
    seen = err;
    return true;
  });
  EXPECT_NE(seen, nullptr);
}

// Id and Name are tied to columns by their orm tags. Note has no tag and matches no column of the
// user table, so the selects below must leave it out.
struct Person {
  YX_RECORD(Person, "example.com/app/model");
  YX_FIELD(Id, R"(orm:"id")", rt::Int);
  YX_FIELD(Name, R"(orm:"nickname")", std::string);
  YX_FIELD(Note, "", std::string);
};

TEST_F(ModelReads, ScanFillsRecordsAndListsOfTheColumnsTheyHold) {
  Person p;
  // The target comes first and the rest is the condition. The model has no fields of its own, so
  // the select is narrowed to the columns Person holds.
  ASSERT_EQ(M()->Scan(&p, "id", 2), nullptr);
  EXPECT_EQ(p.Id, 2);
  EXPECT_EQ(p.Name, "bob");
  ExpectOneSelect("SELECT `id`,`nickname` FROM `user` WHERE `id`=? LIMIT 1", {std::int64_t(2)});

  // Starts as a null reference; Scan has to create the record it points to.
  rt::Ptr<Person> ref;
  ASSERT_EQ(M()->Scan(&ref, "id", 3), nullptr);
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->Name, "cid");
  rt::Ptr<Person> missing;
  EXPECT_EQ(M()->Scan(&missing, "id", 99), nullptr) << "no row into an absent record is no error";
  EXPECT_FALSE(missing);
  Person none;
  // A plain record can't show that no row was found, so here the error says it.
  EXPECT_EQ(M()->Scan(&none, "id", 99), ysql::ErrNoRows());

  rt::Slice<Person> list;
  rec_->Clear();
  ASSERT_EQ(M()->Where("id<?", 3)->Scan(&list), nullptr);
  ASSERT_EQ(list.Len(), 2);
  EXPECT_EQ(list[1].Name, "bob");
  ExpectOneSelect("SELECT `id`,`nickname` FROM `user` WHERE id<?", {std::int64_t(3)});
  rt::Slice<rt::Ptr<Person>> refs;
  // Fields set on the model win over the narrowing, so nickname is not read and Name stays empty.
  ASSERT_EQ(M()->Fields("id")->Scan(&refs, "id>?", 2), nullptr);
  ASSERT_EQ(refs.Len(), 2);
  EXPECT_EQ(refs[0]->Id, 3);
  EXPECT_EQ(refs[0]->Name, "") << "the model's own fields are kept";

  // Starts at a value no count can give, so the check shows that it was written.
  rt::Int total = -1;
  rt::Slice<Person> page;
  ASSERT_EQ(M()->Where("age>?", 16)->Limit(1)->ScanAndCount(&page, &total, false), nullptr);
  EXPECT_EQ(total, 2);
  EXPECT_EQ(page.Len(), 1);
  // Holds one record beforehand: a zero count returns before the scan, so the list must keep its
  // length of 1.
  rt::Slice<Person> untouched{Person{}};
  ASSERT_EQ(M()->Where("id", 99)->ScanAndCount(&untouched, &total, false), nullptr);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(untouched.Len(), 1);

  struct BadCase {
    yconv::Pointer target;
    std::string text;
  };
  rt::Int n = 0;
  // The first target is a record by value, which Scan could not fill. The second is a pointer, but
  // to a number, which has no fields to take columns.
  const BadCase bad[] = {
      {rt::Any(Person{}), "the parameter \"pointer\" for function Scan should type of pointer"},
      {&n, "element of parameter \"pointer\" for function Scan should type of struct/*struct/[]struct/[]*struct"},
  };
  for (const BadCase& c : bad) {
    rt::error err = M()->Scan(c.target);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->Error(), c.text);
    EXPECT_EQ(yerror::Code(err).Code(), ycode::CodeInvalidParameter.Code());
  }
}

TEST_F(ModelReads, FieldsExOfAJoinOrAnUnknownTableRaises) {
  // The whole chain stands inside the macro, so the test holds whether FieldsEx or All raises.
  EXPECT_ANY_THROW(M()->LeftJoin("user_detail", "ud", "ud.uid=user.uid")->FieldsEx("uid")->All());
  EXPECT_ANY_THROW(M({"unreadable_t"})->FieldsEx("uid")->All());
  EXPECT_ANY_THROW(M({"missing_table"})->FieldsEx("uid")->All());
}

TEST_F(ModelReads, HostileValuesTravelOnlyAsArguments) {
  // The backquotes in the last value are the very characters used to quote names in these
  // statements.
  const std::vector<std::string> hostile = {"x' OR '1'='1", "a\\'b", "--", "1; DROP TABLE user; --", "what?", "\"q\"",
                                            "`nick`"};
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    auto [r, err] = db_->Exec(rt::Background(), "INSERT INTO user(id, nickname) VALUES(?, ?)",
                              {rt::Int(100 + i), hostile[i]});
    ASSERT_EQ(err, nullptr);
  }
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    SCOPED_TRACE(hostile[i]);
    rec_->Clear();
    // No stored nickname equals the HAVING value, so that clause removes nothing, and grouping by
    // the primary key keeps each row apart. The result therefore depends on the WHERE value alone,
    // while two values travel as arguments.
    auto [rows, err] = M()->Where("nickname", hostile[i])->Having("nickname<>?", hostile[0] + "!")->Group("id")->All();
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    EXPECT_EQ(IdsOf(rows), (std::vector<std::int64_t>{static_cast<std::int64_t>(100 + i)}));
    // Searches the statement's text for the value, which may appear only among the arguments.
    for (const auto& call : Selects()) EXPECT_EQ(call.sql.find(hostile[i]), std::string::npos) << call.sql;
    auto [n, cerr] = M()->Count("nickname", hostile[i]);
    EXPECT_EQ(cerr, nullptr);
    EXPECT_EQ(n, 1);
  }
  // Four users of the fixture and seven inserted ones make 11; a value run as SQL could have
  // changed that.
  EXPECT_EQ(CountOf(db_, "user"), 4 + static_cast<std::int64_t>(hostile.size()));
}

}  // namespace
}  // namespace ydbtest

namespace ydbtest {
namespace {

TEST_F(ModelReads, SoftDeletedRowsAreHiddenUnlessUnscoped) {
  Exec("CREATE TABLE post(id INTEGER PRIMARY KEY, title TEXT, deleted_at DATETIME)");
  // Post 2 has a deletion time and counts as deleted; 1 and 3 are live.
  Exec("INSERT INTO post VALUES(1,'a',NULL),(2,'b','2024-01-02 03:04:05'),(3,'c',NULL)");
  // The caller's condition is put in parentheses, because AND binds tighter than OR: without them
  // "a OR b" would let deleted rows through its first half. A raw model's text gets no such
  // condition, so post 2 shows there as it does with Unscoped.
  const std::vector<RowsCase> cases = {
      {"no condition", [](ModelTest& t) { return t.M({"post"}); }, "SELECT * FROM `post` WHERE `deleted_at` IS NULL",
       {}, {1, 3}},
      {"with a condition", [](ModelTest& t) { return t.M({"post"})->Where("id>?", 1); },
       "SELECT * FROM `post` WHERE (id>?) AND `deleted_at` IS NULL", {std::int64_t(1)}, {3}},
      {"unscoped", [](ModelTest& t) { return t.M({"post"})->Unscoped()->Where("id>?", 1); },
       "SELECT * FROM `post` WHERE id>?", {std::int64_t(1)}, {2, 3}},
      {"raw model with conditions",
       [](ModelTest& t) { return t.db_->GetCore()->RawModel("SELECT * FROM post")->Where("id>?", 1); },
       "SELECT * FROM post WHERE id>?", {std::int64_t(1)}, {2, 3}},
  };
  ExpectRows(cases);
  // The last case's select is still recorded and would make two for ExpectOneSelect.
  rec_->Clear();
  auto [n, err] = M({"post"})->Count();
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(n, 2);
  ExpectOneSelect("SELECT COUNT(1) FROM `post` WHERE `deleted_at` IS NULL", {});
}

}  // namespace
}  // namespace ydbtest
