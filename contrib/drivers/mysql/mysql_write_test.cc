/*
 * Sends the core's inserts and reads through the driver to a real server and checks what the
 * server stored and reported. Each test gets its database handle from Db() and creates its own
 * tables in the database the fixture made for it, so no test depends on another's rows. Inserts go
 * through DoInsert with rows as maps, and the results are read back with separate queries instead
 * of being judged by the returned error alone.
 */
#include <gtest/gtest.h>

#include "contrib/drivers/mysql/server_fixture_test.h"
#include "database/ydb/insert_option.h"

namespace mysql {
namespace {

rt::AnyMap Row(rt::Int id, const std::string& name) {
  rt::AnyMap m = rt::AnyMap::Make();
  m.Set("id", rt::Any(id));
  m.Set("name", rt::Any(name));
  return m;
}

// A failed query is recorded as a test failure but doesn't stop the caller, which still gets a
// number to compare.
rt::Int Count(const rt::Ptr<ydb::DB>& db, const std::string& sql) {
  auto [n, err] = db->GetValue(rt::Background(), sql);
  EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
  return n.Int();
}

// Each insert form against a table that already holds row 1.
TEST_F(Server, InsertFormsOnTheServer) {
  const rt::Ptr<ydb::DB> db = Db();
  struct Case {
    ydb::InsertOption option;
    std::string name_after;  // of row 1
    // Checked only when the insert succeeds.
    rt::Int rows_affected;
    bool fails;
  };
  const std::vector<Case> cases = {
      {ydb::InsertOptionDefault, "old", 0, true},  // a duplicate key
      {ydb::InsertOptionIgnore, "old", 1, false},  // row 2 only
      {ydb::InsertOptionReplace, "new", 3, false}, // row 1 deleted and inserted, row 2 inserted
      {ydb::InsertOptionSave, "new", 3, false},    // row 1 updated (2), row 2 inserted (1)
  };
  for (const Case& c : cases) {
    // Each case needs a table that holds nothing but the old row 1, because the case before may
    // have changed that row or added row 2.
    auto [r, xerr] = db->Exec(rt::Background(), "DROP TABLE IF EXISTS t");
    ASSERT_EQ(xerr, nullptr);
    ASSERT_EQ(db->Exec(rt::Background(), "CREATE TABLE t(id INT PRIMARY KEY, name VARCHAR(20))").err, nullptr);
    ASSERT_EQ(db->Exec(rt::Background(), "INSERT INTO t VALUES(1, 'old')").err, nullptr);
    ydb::DoInsertOption opt{};
    opt.InsertOption = c.option;
    // Row 1 collides and row 2 doesn't, so a single call shows how the option treats both.
    auto [res, err] = db->DoInsert(rt::Background(), nullptr, "t", {Row(1, "new"), Row(2, "two")}, opt);
    if (c.fails) {
      ASSERT_NE(err, nullptr);
      EXPECT_NE(err->Error().find("Duplicate entry"), std::string::npos) << err->Error();
    } else {
      ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
      EXPECT_EQ(res.RowsAffected().value, c.rows_affected) << ydb::InsertOptionWord(c.option);
    }
    // Read after a failed insert too, to show that the refused statement left the old name in
    // place.
    auto [one, gerr] = db->GetOne(rt::Background(), "SELECT name FROM t WHERE id = ?", {rt::Int(1)});
    ASSERT_EQ(gerr, nullptr);
    EXPECT_EQ(one.Get("name")->String(), c.name_after) << ydb::InsertOptionWord(c.option);
  }
}

TEST_F(Server, LastInsertIdAndBatches) {
  const rt::Ptr<ydb::DB> db = Db();
  ASSERT_EQ(db->Exec(rt::Background(), "CREATE TABLE t(id INT AUTO_INCREMENT PRIMARY KEY, n INT, s TEXT)").err, nullptr);
  rt::Slice<rt::AnyMap> rows;
  for (rt::Int i = 0; i < 25; ++i) {
    rt::AnyMap m = rt::AnyMap::Make();
    m.Set("n", rt::Any(i));
    // Even numbers get the text with the emoji. From 0 to 24 there are 13 of them, which is the
    // count expected below.
    m.Set("s", rt::Any(std::string(i % 2 ? "it's \\ ?" : "$1 😀")));
    rows.Append(m);
  }
  ydb::DoInsertOption opt{};
  // 25 rows in batches of 10 make three inserts of 10, 10 and 5 rows, so the result has to add up
  // the affected rows of all three.
  opt.BatchCount = 10;
  auto [res, err] = db->DoInsert(rt::Background(), nullptr, "t", rows, opt);
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(res.RowsAffected().value, 25);
  EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM t"), 25);
  EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM t WHERE s = '$1 😀'"), 13);
  rt::AnyMap next = rt::AnyMap::Make();
  next.Set("n", rt::Any(rt::Int(99)));
  auto [single, serr] = db->DoInsert(rt::Background(), nullptr, "t", {next}, ydb::DoInsertOption{});
  ASSERT_EQ(serr, nullptr) << testutil::ErrorText(serr);
  // The batches used the ids 1 to 25, so the next row gets 26.
  EXPECT_EQ(single.LastInsertId().value, 26);
}

// The clauses the core writes for locking reads, and random order, run.
TEST_F(Server, LockingReadsAndRandomOrder) {
  const rt::Ptr<ydb::DB> db = Db();
  ASSERT_EQ(db->Exec(rt::Background(), "CREATE TABLE t(id INT PRIMARY KEY)").err, nullptr);
  ASSERT_EQ(db->Exec(rt::Background(), "INSERT INTO t VALUES(1),(2),(3)").err, nullptr);
  // The argument 1 leaves the rows 2 and 3. Only their number is compared, since RAND() gives no
  // fixed order.
  for (const char* sql : {"SELECT * FROM t WHERE id > ? FOR UPDATE", "SELECT * FROM t WHERE id > ? LOCK IN SHARE MODE",
                          "SELECT * FROM t WHERE id > ? ORDER BY RAND()"}) {
    auto [all, err] = db->GetAll(rt::Background(), sql, {rt::Int(1)});
    ASSERT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
    EXPECT_EQ(all.Len(), 2) << sql;
  }
}

// Hostile values through the core's statements: stored byte-exact, and
// nothing else changes.
TEST_F(Server, HostileValuesChangeNothingElse) {
  const rt::Ptr<ydb::DB> db = Db();
  ASSERT_EQ(db->Exec(rt::Background(), "CREATE TABLE t(id INT PRIMARY KEY, name TEXT)").err, nullptr);
  ASSERT_EQ(db->Exec(rt::Background(), "CREATE TABLE keep(id INT)").err, nullptr);
  ASSERT_EQ(db->Exec(rt::Background(), "INSERT INTO keep VALUES(1)").err, nullptr);
  // The first two try to end the string literal and damage keep. The third needs its explicit
  // length of 3, because a plain literal would end at the NUL byte. "? and ?" and "$1 $2" look
  // like placeholders and must not be taken for them, and the emoji needs the fixture's utf8mb4
  // character set.
  const std::vector<std::string> values = {
      "'); DROP TABLE keep; --", "\\'; DELETE FROM keep; #", std::string("n\0l", 3), "? and ?", "$1 $2", "`x`", "😀",
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The ids start at 0, which the server stores as given because the column isn't
    // AUTO_INCREMENT.
    auto [r, err] = db->DoInsert(rt::Background(), nullptr, "t", {Row(static_cast<rt::Int>(i), values[i])},
                                 ydb::DoInsertOption{});
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The value is an argument here as well, so it has to survive both the insert and the
    // condition. The server's comparison follows a collation and may be looser than byte equality,
    // hence the second comparison of the text read back.
    auto [one, err] = db->GetOne(rt::Background(), "SELECT name FROM t WHERE id = ? AND name = ?",
                                 {rt::Int(i), values[i]});
    ASSERT_EQ(err, nullptr);
    ASSERT_FALSE(one.IsEmpty()) << i;
    EXPECT_EQ(one.Get("name")->String(), values[i]);
  }
  EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM keep"), 1);
  auto [tables, terr] = db->Tables(rt::Background());
  ASSERT_EQ(terr, nullptr);
  // The exact list shows that keep was not dropped and that no other table appeared.
  EXPECT_EQ(tables, (rt::Strings{"keep", "t"}));
}

}  // namespace
}  // namespace mysql
