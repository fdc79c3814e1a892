/*
 * Checks the expansion of statement arguments in two ways. The first tests call handleArguments
 * directly and compare the resulting text and argument list. The fixture tests then run expanded
 * statements through a recording driver on a real SQLite file, so that the rows show whether the
 * rewritten conditions mean what they should. There, Exec and Column both expand first and send
 * the result, and the recorder keeps what reached the driver.
 */
#include "database/ydb/args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ysql/ysql.h"
#include "database/ysql/ysqltest/ysqltest.h"
#include "internal/rt/format.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/ytime/ytime.h"

namespace {

using Ints = rt::Slice<rt::Int>;

// A record with its own text.
struct Tagged {
  YX_RECORD(Tagged, "example.com/app/model");
  YX_FIELD(N, "", rt::Int);
  // Having a String method makes the record bind as its text: Tagged{7} arrives as "tag-7".
  std::string String() const { return "tag-" + std::to_string(N.v); }
};

// Prints the list in one line. An expanded list shows flat, as in [1 2 5].
std::string Args(const rt::AnyList& args) { return rt::Sprintf("%v", rt::Any(args)); }

TEST(HandleArguments, TextAndArguments) {
  struct Case {
    std::string sql;
    rt::AnyList args;
    std::string want_sql;
    std::string want_args;
  };
  // Placeholders are found by number, corrected for earlier changes. In the third case {1, 2} adds
  // one placeholder, so the third argument is sought as placeholder 4. An empty list removes one,
  // so the list after it is sought one place earlier. A single list with as many elements as there
  // are placeholders is spread without widening, as in "a=? AND b=?". In "WHERE(a, b) IN (?)" the
  // keyword is not taken for a function name, and a space is added before 0=1. When the whole
  // statement turns false, earlier arguments are dropped too, as with f(?).
  const std::vector<Case> cases = {
      {"id IN(?)", {Ints{1, 2, 3}}, "id IN(?,?,?)", "[1 2 3]"},
      {"a=? AND b=?", {Ints{1, 2}}, "a=? AND b=?", "[1 2]"},
      {"a IN(?) AND b=? AND c IN(?)", {Ints{1, 2}, 5, Ints{7, 8, 9}}, "a IN(?,?) AND b=? AND c IN(?,?,?)",
       "[1 2 5 7 8 9]"},
      {"x=?", {rt::Ptr<Ints>(rt::New<Ints>(Ints{4, 5}))}, "x=?,?", "[4 5]"},
      // A "?" inside a quoted text is no placeholder.
      {"a='?' AND id IN(?)", {Ints{1, 2}}, "a='?' AND id IN(?,?)", "[1 2]"},
      // An empty list falsifies its own term only.
      {"SELECT * FROM t WHERE id IN(?) ORDER BY id", {Ints{}}, "SELECT * FROM t WHERE 0=1 ORDER BY id", "[]"},
      {"SELECT * FROM t WHERE a=1 OR id IN(?)", {Ints{}}, "SELECT * FROM t WHERE a=1 OR 0=1", "[]"},
      {"UPDATE t SET x=? WHERE id IN(?)", {9, Ints{}}, "UPDATE t SET x=? WHERE 0=1", "[9]"},
      {"SELECT * FROM t WHERE x IN (SELECT y FROM u WHERE z=?) AND id IN ( ? ) AND b=?", {5, Ints{}, 6},
       "SELECT * FROM t WHERE x IN (SELECT y FROM u WHERE z=?) AND 0=1 AND b=?", "[5 6]"},
      {"SELECT * FROM t WHERE id NOT IN(?) AND a=?", {Ints{}, 3}, "SELECT * FROM t WHERE 1=1 AND a=?", "[3]"},
      {"SELECT * FROM t WHERE `t`.`id` in (?) AND c IN(?)", {Ints{}, Ints{1, 2}},
       "SELECT * FROM t WHERE 0=1 AND c IN(?,?)", "[1 2]"},
      {"SELECT * FROM t WHERE LOWER(name) IN(?)", {Ints{}}, "SELECT * FROM t WHERE 0=1", "[]"},
      {"SELECT * FROM t WHERE(a, b) IN (?) OR c=?", {Ints{}, 1}, "SELECT * FROM t WHERE 0=1 OR c=?", "[1]"},
      // An operand holding a placeholder of its own is no term to replace.
      {"SELECT * FROM t WHERE f(?) IN(?) AND c=1", {1, Ints{}}, "SELECT * FROM t WHERE 0=1", "[]"},
      // A placeholder in no IN term: the whole statement becomes false.
      {"SELECT * FROM t WHERE id=? AND a=1", {Ints{}}, "SELECT * FROM t WHERE 0=1", "[]"},
      {"DELETE FROM t LIMIT ?", {Ints{}}, "0=1", "[]"},
      {"SELECT 1", {Ints{}}, "SELECT 1", "[]"},
      {"SELECT ?", {}, "SELECT ?", "[]"},
  };
  for (const Case& c : cases) {
    const ydb::HandledArguments got = ydb::handleArguments(c.sql, c.args);
    EXPECT_EQ(got.sql, c.want_sql) << c.sql;
    EXPECT_EQ(Args(got.args), c.want_args) << c.sql;
  }
}

// None of these values may change the number of placeholders. Bytes are a sequence but bind as one
// value, a framework time binds as the standard time it holds, also through a pointer, and a null
// pointer passes through with its type.
TEST(HandleArguments, ValuesBoundAsTheDatabaseTakesThem) {
  const ytime::StdTime when = ytime::StdTime::Date(2024, 5, 6, 7, 8, 9, 0, ytime::UTCLocation());
  const rt::Bytes blob{1, 2, 3};
  const ydb::HandledArguments got = ydb::handleArguments(
      "?,?,?,?,?", {blob, ytime::Time(when), rt::New<ytime::Time>(ytime::Time(when)), Tagged{7}, rt::Ptr<ytime::Time>()});
  ASSERT_EQ(got.args.Len(), 5u);
  EXPECT_EQ(got.sql, "?,?,?,?,?");
  EXPECT_EQ(got.args[0].Get<rt::Bytes>(), blob);
  EXPECT_EQ(got.args[1].type(), rt::TypeOf<ytime::StdTime>());
  EXPECT_EQ(got.args[1].Get<ytime::StdTime>(), when);
  EXPECT_EQ(got.args[2].Get<ytime::StdTime>(), when);
  EXPECT_EQ(got.args[3].Get<std::string>(), "tag-7");
  EXPECT_EQ(got.args[4].type(), rt::TypeOf<rt::Ptr<ytime::Time>>());
}

// Statements expanded by handleArguments run on a real SQLite file.
class ExpandedOnSqlite : public testutil::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    // Registered before the pool is opened, since Open finds the driver by this name.
    rec_ = ysqltest::Recorder::Register("ydbargs");
    auto [pool, err] = ysql::Pool::Open("ydbargs", At("t.db"));
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    pool_ = pool;
    Exec("CREATE TABLE t(id INTEGER PRIMARY KEY, a INTEGER, name TEXT)");
    // Column a splits the rows into two pairs, 1 and 3 against 2 and 4, so a condition that is
    // lost or wrongly falsified changes the result.
    Exec("INSERT INTO t VALUES(1, 1, 'one'), (2, 2, 'two'), (3, 1, 'three'), (4, 2, 'four')");
    Exec("CREATE TABLE b(v BLOB)");
  }
  // A failed assertion here ends just this function; the calling test marks the failure and
  // carries on.
  void Exec(const std::string& sql, const rt::AnyList& args = {}) {
    const ydb::HandledArguments h = ydb::handleArguments(sql, args);
    auto [res, err] = pool_->ExecContext(rt::Background(), h.sql, h.args);
    ASSERT_EQ(err, nullptr) << h.sql << ": " << testutil::ErrorText(err);
  }
  // The first column of every row, as text.
  std::vector<std::string> Column(const std::string& sql, const rt::AnyList& args) {
    const ydb::HandledArguments h = ydb::handleArguments(sql, args);
    auto [rows, err] = pool_->QueryContext(rt::Background(), h.sql, h.args);
    EXPECT_EQ(err, nullptr) << h.sql << ": " << testutil::ErrorText(err);
    std::vector<std::string> out;
    // Without a result there is nothing to step through, so the failure is recorded and an empty
    // list returned.
    if (err) return out;
    while (rows->Next()) {
      const ysql::Value& v = rows->Current()[0];
      // Handles integers and text. Any other kind of value, such as null, makes std::get throw.
      out.push_back(std::holds_alternative<std::int64_t>(v) ? std::to_string(std::get<std::int64_t>(v))
                                                            : std::get<std::string>(v));
    }
    // Next returns false at the end and on a failure alike, so the error is checked after the
    // loop.
    EXPECT_EQ(rows->Err(), nullptr);
    return out;
  }
  std::shared_ptr<ysqltest::Recorder> rec_;
  std::shared_ptr<ysql::Pool> pool_;
};

TEST_F(ExpandedOnSqlite, RowsOfEachForm) {
  using Rows = std::vector<std::string>;
  struct Case {
    std::string sql;
    rt::AnyList args;
    Rows want;
  };
  // In the second case ids 1 to 3 with a=1 leave 1 and 3, and the last list keeps 3. An empty NOT
  // IN becomes 1=1 and leaves the subquery's rows 2 and 4, while an empty IN gives no rows.
  const std::vector<Case> cases = {
      {"SELECT id FROM t WHERE id IN(?) ORDER BY id", {Ints{1, 2, 3}}, {"1", "2", "3"}},
      {"SELECT id FROM t WHERE id IN(?) AND a=? AND id IN(?) ORDER BY id", {Ints{1, 2, 3}, 1, Ints{3, 4}}, {"3"}},
      {"SELECT id FROM t WHERE id IN(?) ORDER BY id", {Ints{}}, {}},
      {"SELECT id FROM t WHERE a=1 OR id IN(?) ORDER BY id", {Ints{}}, {"1", "3"}},
      {"SELECT id FROM t WHERE id IN (SELECT id FROM t WHERE a=?) AND id NOT IN(?) ORDER BY id", {2, Ints{}},
       {"2", "4"}},
      {"SELECT id FROM t WHERE id IN (SELECT id FROM t WHERE a=?) AND id IN(?) ORDER BY id", {2, Ints{}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Column(c.sql, c.args), c.want) << c.sql;
}

TEST_F(ExpandedOnSqlite, UpdateKeepsItsValuesAndOtherConditions) {
  // The condition becomes "a=? OR 0=1", so rows 2 and 4 still change.
  Exec("UPDATE t SET name=? WHERE a=? OR id IN(?)", {"changed", 2, Ints{}});
  EXPECT_EQ(Column("SELECT name FROM t ORDER BY id", {}), (std::vector<std::string>{"one", "changed", "three", "changed"}));
  rec_->Clear();
  // The statement is still sent, with its SET value bound, but it matches no row.
  Exec("UPDATE t SET name=? WHERE id IN(?)", {"never", Ints{}});
  ASSERT_EQ(rec_->Calls().size(), 1u);
  EXPECT_EQ(rec_->Calls()[0].sql, "UPDATE t SET name=? WHERE 0=1");
  EXPECT_EQ(rec_->Calls()[0].args, ysql::Values{std::string("never")});
  EXPECT_EQ(Column("SELECT COUNT(*) FROM t WHERE name='never'", {}), std::vector<std::string>{"0"});
}

TEST_F(ExpandedOnSqlite, BytesBoundWhole) {
  // The zero bytes and the quote (0x27) test the binding: SQLite counts every byte of a blob, but
  // counts text only up to its first zero byte, so a length of 4 shows a whole blob.
  Exec("INSERT INTO b(v) VALUES(?)", {rt::Bytes{0, 'a', 0x27, 0}});
  EXPECT_EQ(Column("SELECT length(v) FROM b", {}), std::vector<std::string>{"4"});
}

// Values that would change a statement written into its text travel as
// arguments only, and the tables stay intact.
TEST_F(ExpandedOnSqlite, HostileValuesTravelAsArguments) {
  // The sixth value contains a question mark, which must not count as a placeholder, and the fifth
  // needs its explicit length to keep the zero byte.
  const std::vector<std::string> hostile = {
      "x'); DROP TABLE t; --", "a\\' OR '1'='1", "-- comment", "; DELETE FROM t", std::string("nul\0byte", 8),
      "what?", "\" OR \"\"=\"", "`name`"};
  rec_->Clear();
  for (const std::string& v : hostile) {
    Exec("INSERT INTO t(a, name) VALUES(?, ?)", {9, v});
    // Reading the value back by equality shows that it was stored unchanged.
    EXPECT_EQ(Column("SELECT name FROM t WHERE name=? AND a IN(?)", {v, Ints{9}}), std::vector<std::string>{v});
    Exec("DELETE FROM t WHERE name IN(?)", {rt::Strings{v}});
  }
  for (const ysqltest::Call& call : rec_->Calls()) {
    for (const std::string& v : hostile) EXPECT_EQ(call.sql.find(v), std::string::npos) << call.sql;
  }
  // The recorder was cleared before the loop, so the first call is the first insert, with both
  // values as arguments.
  EXPECT_EQ(rec_->Calls()[0].args, (ysql::Values{std::int64_t(9), hostile[0]}));
  EXPECT_EQ(Column("SELECT name FROM t ORDER BY id", {}), (std::vector<std::string>{"one", "two", "three", "four"}));
}

}  // namespace
