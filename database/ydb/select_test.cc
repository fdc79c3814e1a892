/*
 * Runs the reads by SQL text against a small prepared database and checks the values they return.
 * The fixture creates t with three rows and e with none, and each test reads them through db_.
 * Where the statement itself matters, the tests also compare what Queries() reports as sent. The
 * cases cover count rewriting, first values and columns, empty results, and which scan targets are
 * filled or refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "database/ydb/core_fixture_test.h"
#include "database/ydb/select_internal.h"
#include "errors/ycode/ycode.h"

namespace {

using testutil::ErrorText;

// The orm tags equal the column names of t, which is how a scanned row finds its fields.
struct Item {
  YX_RECORD(Item, "example.com/app/model");
  YX_FIELD(Id, R"(orm:"id")", rt::Int);
  YX_FIELD(Name, R"(orm:"name")", std::string);
};

// The name b occurs twice, so counting names (3) differs from counting distinct names (2). Table e
// stays empty for the cases without rows.
class Select : public ydbtest::CoreOps {
 protected:
  Select() : CoreOps({"CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)", "CREATE TABLE e(id INTEGER)",
                    "INSERT INTO t(id, name) VALUES(1, 'a'), (2, 'b'), (3, 'b')"}) {}
};

// Each case checks the text sent as well as the number, since a wrong rewrite could still give the
// right count on so few rows. In the UNION case the first half yields only b, the name held by two
// rows; the second yields a, b and b, and UNION removes the duplicates, leaving 2.
TEST_F(Select, CountRewritesThatEveryDialectRuns) {
  struct Case {
    std::string sql, sent;
    rt::Int count;
  } cases[] = {
      {"SELECT id,name FROM t", "SELECT COUNT(1) FROM (SELECT id,name FROM t) AS T", 3},
      {"select count(id) from t", "select count(id) from t", 3},
      {"SELECT id FROM t", "SELECT COUNT(id) FROM t", 3},
      {"select  name\n from t where id>1", "select COUNT(name) from t where id>1", 2},
      {"SELECT DISTINCT name FROM t", "SELECT COUNT(DISTINCT name) FROM t", 2},
      {"SELECT id FROM t WHERE id IN (SELECT id FROM t WHERE name='b')",
       "SELECT COUNT(1) FROM (SELECT id FROM t WHERE id IN (SELECT id FROM t WHERE name='b')) AS T", 2},
      {"SELECT (SELECT COUNT(*) FROM e) FROM t", "SELECT COUNT(1) FROM (SELECT (SELECT COUNT(*) FROM e) FROM t) AS T",
       3},
      {"SELECT substr(name, 1, 1) FROM t WHERE name<>'x FROM y'",
       "SELECT COUNT(substr(name, 1, 1)) FROM t WHERE name<>'x FROM y'", 3},
      {"SELECT name FROM t GROUP BY name HAVING COUNT(1)>1 UNION SELECT name FROM t",
       "SELECT COUNT(1) FROM (SELECT name FROM t GROUP BY name HAVING COUNT(1)>1 UNION SELECT name FROM t) AS T", 2},
      {"SELECT COUNT(*) FROM (SELECT id FROM t) x", "SELECT COUNT(*) FROM (SELECT id FROM t) x", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // Drops what earlier cases recorded, so that Queries() must hold exactly this case's one
    // statement.
    rec_->Clear();
    auto [n, err] = db_->GetCount(rt::Background(), c.sql);
    ASSERT_EQ(err, nullptr) << ErrorText(err);
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(Queries(), std::vector<std::string>{c.sent});
  }
}

// The table nosuch does not exist, so the rewritten statement fails, and the count must be 0
// beside the error.
TEST_F(Select, CountOfAFailingStatementIsZeroAndTheError) {
  auto [n, err] = db_->GetCount(rt::Background(), "SELECT id FROM nosuch");
  EXPECT_NE(err, nullptr);
  EXPECT_EQ(n, 0);
}

// name is selected before id, although id sorts first by alphabet, so a lookup by sorted column
// names would return ids and fail here.
TEST_F(Select, OneValueAndArrayTakeTheFirstColumnInColumnOrder) {
  auto [v, err] = db_->GetValue(rt::Background(), "SELECT name, id FROM t ORDER BY id DESC");
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  // Descending order puts id 3 first, and its name is b.
  EXPECT_EQ(v.String(), "b");
  auto [list, aerr] = db_->GetArray(rt::Background(), "SELECT name, id FROM t ORDER BY id");
  ASSERT_EQ(aerr, nullptr) << ErrorText(aerr);
  std::vector<std::string> names;
  for (const auto& var : list) names.push_back(var->String());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "b"}));
  auto [one, oerr] = db_->GetOne(rt::Background(), "SELECT * FROM t WHERE id=?", {2});
  ASSERT_EQ(oerr, nullptr);
  EXPECT_EQ(one.Get("name")->String(), "b");
}

// Finding no rows is not an error for any of these reads. The count differs from the others: its
// statement still returns one row, holding 0.
TEST_F(Select, EmptyResultsGiveNothingAndNoError) {
  auto [v, err] = db_->GetValue(rt::Background(), "SELECT id FROM e");
  EXPECT_EQ(err, nullptr);
  // Nil, not zero or an empty text, marks that no value was read.
  EXPECT_TRUE(v.IsNil());
  auto [one, oerr] = db_->GetOne(rt::Background(), "SELECT id FROM e");
  EXPECT_EQ(oerr, nullptr);
  EXPECT_TRUE(one.IsEmpty());
  auto [list, aerr] = db_->GetArray(rt::Background(), "SELECT id FROM e");
  EXPECT_EQ(aerr, nullptr);
  EXPECT_EQ(list.Len(), 0u);
  auto [n, cerr] = db_->GetCount(rt::Background(), "SELECT id FROM e");
  EXPECT_EQ(cerr, nullptr);
  EXPECT_EQ(n, 0);
}

// Covers three targets: the address of a struct takes one record, the address of a slice takes
// every row, and an rt::Ptr handle is filled like a plain pointer.
TEST_F(Select, ScanFillsARecordOrAList) {
  Item item{};
  ASSERT_EQ(db_->GetScan(rt::Background(), &item, "SELECT * FROM t WHERE id=?", {2}), nullptr);
  EXPECT_EQ(item.Id, 2);
  EXPECT_EQ(item.Name, "b");
  rt::Slice<Item> items;
  rt::error err = db_->GetScan(rt::Background(), &items, "SELECT * FROM t ORDER BY id");
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  ASSERT_EQ(items.Len(), 3u);
  EXPECT_EQ(items[2].Id, 3);
  auto held = rt::New<Item>();
  ASSERT_EQ(db_->GetScan(rt::Background(), held, "SELECT * FROM t WHERE id=1"), nullptr);
  EXPECT_EQ(held->Name, "a");
}

// The two targets fail at different checks. The boxed Item is no pointer at all, so the message
// names its kind; &n passes the pointer check but leads to an int, so the message names the type
// *int.
TEST_F(Select, ScanRefusesTargetsOfOtherKinds) {
  rt::Int n = 0;
  struct Case {
    yconv::Pointer target;
    std::string text;
  } cases[] = {
      {yconv::Pointer(rt::Any(Item{})), "params should be type of pointer, but got: struct"},
      {yconv::Pointer(&n), "in valid parameter type \"*int\", of which element type should be type of struct/slice"},
  };
  for (const Case& c : cases) {
    rt::error err = db_->GetScan(rt::Background(), c.target, "SELECT * FROM t");
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->Error(), c.text);
    EXPECT_EQ(CodeOf(err), ycode::CodeInvalidParameter.Code());
  }
  // Shows that the refusal came before any statement was sent.
  EXPECT_TRUE(Queries().empty());
}

}  // namespace
