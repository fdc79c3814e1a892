/*
 * Exercises the SQLite driver from configuration to stored rows. It first checks how a node's
 * link, name and extra settings become a source text and its masked twin, then opens real database
 * files through that source. The catalogue tests load a schema script and read tables and columns
 * back, and the insert tests write rows into a small table. The fixtures share a recorder, rec_,
 * so a test can compare the statement texts and arguments that were sent, and then query the file
 * for their effect. Because the recorder accumulates calls, set-up statements have to be cleared
 * before the recorded list is compared.
 */
#include "contrib/drivers/sqlite/sqlite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "contrib/drivers/sqlite/sqlite_fixture_test.h"
#include "errors/ycode/ycode.h"
#include "database/ydb/quote.h"
#include "errors/yerror/yerror.h"
#include "util/yconv/yconv.h"

namespace sqlitetest {
namespace {

using ysqltest::Call;

// Sets the pairs in the order given. The expected statements list their columns in that same
// order, for example `id` before `created`, which is not alphabetical.
rt::AnyMap Row(std::initializer_list<std::pair<std::string, rt::Any>> pairs) {
  rt::AnyMap m = rt::AnyMap::Make();
  for (const auto& [k, v] : pairs) m.Set(k, v);
  return m;
}

// Value-initialises the options so that fields not set here are zero. With the default batch of 0
// the rows are not split by count: two rows of the same columns go out in one statement.
ydb::DoInsertOption Option(ydb::InsertOption option, rt::Int batch = rt::Int(0)) {
  ydb::DoInsertOption o{};
  o.InsertOption = option;
  o.BatchCount = batch;
  return o;
}

// ---- the source ----

TEST(SqliteSource, FromTheNode) {
  // The source is what opens the database and carries keys in plain form; shown is the form for
  // messages, with key values replaced by ***.
  struct Case {
    std::string link, name, extra, source, shown;
  };
  const std::vector<Case> cases = {
      {"", "/nowhere/a.db", "", "/nowhere/a.db", "/nowhere/a.db"},
      {"/nowhere/l.db", "/nowhere/a.db", "", "/nowhere/l.db", "/nowhere/l.db"},
      {"", "/nowhere/a.db", "busy_timeout=5000", "/nowhere/a.db?_pragma=busy_timeout(5000)",
       "/nowhere/a.db?_pragma=busy_timeout(5000)"},
      {"", "/nowhere/a.db", "journal_mode=WAL&busy_timeout=5000",
       "/nowhere/a.db?_pragma=busy_timeout(5000)&_pragma=journal_mode(WAL)",
       "/nowhere/a.db?_pragma=busy_timeout(5000)&_pragma=journal_mode(WAL)"},
      {"", "/nowhere/a.db", "key='Sup3r'&busy_timeout=1", "/nowhere/a.db?_pragma=busy_timeout(1)&_pragma=key(%27Sup3r%27)",
       "/nowhere/a.db?_pragma=busy_timeout(1)&_pragma=key(***)"},
      {"", "/nowhere/a.db", "HexKey=abc&rekey=x&hexrekey=y",
       "/nowhere/a.db?_pragma=HexKey(abc)&_pragma=hexrekey(y)&_pragma=rekey(x)",
       "/nowhere/a.db?_pragma=HexKey(***)&_pragma=hexrekey(***)&_pragma=rekey(***)"},
  };
  for (const Case& c : cases) {
    ydb::ConfigNode node{};
    node.Link = c.link;
    node.Name = c.name;
    node.Extra = c.extra;
    auto [source, err] = sqlite::SourceOf(node);
    ASSERT_EQ(err, nullptr) << c.extra << ": " << testutil::ErrorText(err);
    EXPECT_EQ(source.source, c.source) << c.extra;
    EXPECT_EQ(source.shown, c.shown) << c.extra;
  }
}

// "%zz" is no valid percent escape, since z is not a hexadecimal digit. The parser's message must
// reach the caller with the offending piece still in it.
TEST(SqliteSource, MalformedExtraIsTheParsersError) {
  ydb::ConfigNode node{};
  node.Name = "/nowhere/a.db";
  node.Extra = "busy_timeout=%zz";
  auto [source, err] = sqlite::SourceOf(node);
  ASSERT_NE(err, nullptr);
  EXPECT_NE(err->Error().find("%zz"), std::string::npos) << err->Error();
}

class SqliteOpen : public SqliteFixture {};

TEST_F(SqliteOpen, FileInTheWorkingFolderOpensByItsFullPath) {
  // The file has to exist beforehand, because std::filesystem::canonical below fails on a missing
  // path.
  Write("data.db", "");
  const auto before = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it is changed just around the call that
  // resolves the relative name.
  std::filesystem::current_path(dir_);
  ydb::ConfigNode node{};
  node.Name = "data.db";
  node.Extra = "busy_timeout=5000";
  auto [source, err] = sqlite::SourceOf(node);
  // Restored before the first assertion: a failing ASSERT returns at once and would leave later
  // tests running in the wrong folder.
  std::filesystem::current_path(before);
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  // The canonical path is expected because the temporary folder may itself be reached through a
  // symbolic link.
  EXPECT_EQ(source.source, std::filesystem::canonical(At("data.db")).string() + "?_pragma=busy_timeout(5000)");
}

TEST_F(SqliteOpen, PragmaRunsOnTheConnection) {
  auto [value, verr] = Build("a.db", "", "busy_timeout=4321")->GetValue(rt::Background(), "PRAGMA busy_timeout");
  ASSERT_EQ(verr, nullptr) << testutil::ErrorText(verr);
  EXPECT_EQ(value.Int(), rt::Int(4321));
}

TEST_F(SqliteOpen, LinkOfTheFileProtocolOpensItsPath) {
  ydb::ConfigNode node{};
  // The link names the driver type, then the protocol with the path in parentheses. The file must
  // turn up at exactly that path, without the protocol's wrapping.
  node.Link = "sqlite::@file(" + At("linked.db") + ")";
  // The group is configured before NewByGroup, which finds the node by this name.
  ydb::SetConfigGroup("linked", {node});
  auto [db, err] = ydb::NewByGroup("linked");
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  MustExec(db, "CREATE TABLE t(id INTEGER)");
  EXPECT_TRUE(std::filesystem::exists(At("linked.db")));
  auto [tables, terr] = db->Tables(rt::Background());
  ASSERT_EQ(terr, nullptr) << testutil::ErrorText(terr);
  EXPECT_EQ(tables, (rt::Strings{"t"}));
}

TEST_F(SqliteOpen, RefusalShowsTheSourceWithKeysMasked) {
  auto [pool, perr] = Build("a.db", "", "key=Sup3r;Secret&busy_timeout=5000")->Master();
  ASSERT_NE(perr, nullptr);
  EXPECT_EQ(yerror::Code(perr), ycode::CodeDbOperationError);
  const std::string text = perr->Error();
  // The expected text is split in two raw strings. The second needs the delimiter x because it
  // contains a parenthesis followed by a quote, which would end a plain raw string early.
  EXPECT_TRUE(text.starts_with(R"(sql.Open failed for driver "sqlite" by source ")" + At("a.db") +
                               R"x(?_pragma=busy_timeout(5000)&_pragma=key(***)": )x"))
      << text;
  // Both renderings of the error are searched, the plain message and the one from ErrorText, so
  // that a key surviving in a wrapped cause is noticed too.
  EXPECT_EQ(text.find("Sup3r"), std::string::npos) << text;
  EXPECT_EQ(testutil::ErrorText(perr).find("Sup3r"), std::string::npos);
}

// ---- the catalogue ----

class SqliteCatalogue : public SqliteFixture {
 protected:
  // Builds a fresh Sakila database for each test: the schema is read from the source tree, run
  // into sakila.db, and the file is then opened through the driver.
  void SetUp() override {
    SqliteFixture::SetUp();
    // Without the variable the script is looked up relative to the working folder, so the test
    // must then be started from the source root.
    const char* root = std::getenv("YX_TEST_SOURCE_DIR");
    const std::string script =
        Read(std::string(root ? root : ".") + "/testdata/sakila/sqlite-sakila-schema.sql");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with an
    // unset db_.
    ASSERT_FALSE(script.empty()) << "the Sakila schema is missing";
    LoadScript("sakila.db", script);
    db_ = Build("sakila.db");
  }
  rt::Ptr<ydb::DB> db_;
};

TEST_F(SqliteCatalogue, TablesInNameOrder) {
  auto [tables, err] = db_->Tables(rt::Background());
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(tables, (rt::Strings{"actor", "address", "category", "city", "country", "customer", "film", "film_actor",
                                 "film_category", "film_text", "inventory", "language", "payment", "rental", "staff",
                                 "store"}));
  // Calling back() on an empty list is undefined, hence the fatal check first. The last recorded
  // call is the catalogue query, whose ORDER BY gives the expected order.
  ASSERT_FALSE(rec_->Calls().empty());
  EXPECT_EQ(rec_->Calls().back().sql, "SELECT NAME FROM SQLITE_MASTER WHERE TYPE='table' ORDER BY NAME");
}

// Opens a new file instead of the fixture's db_. No tables is an ordinary empty result, not an
// error.
TEST_F(SqliteCatalogue, EmptyDatabaseHasNoTables) {
  auto [tables, err] = Build("empty.db")->Tables(rt::Background());
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(tables.Len(), 0u);
}

// SQLite's TABLE_INFO reports a key column by its position in the key, 1 for actor_id and 2 for
// film_id. Both must come out as "pri", so any non-zero position counts.
TEST_F(SqliteCatalogue, ColumnsOfATwoColumnKey) {
  auto [fields, err] = db_->TableFields(rt::Background(), "film_actor");
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(rec_->Calls().back().sql, "PRAGMA TABLE_INFO(`film_actor`)");
  ASSERT_EQ(fields.Len(), 3);
  // Index is the column's position in the table, counted from 0, and type is the declared type
  // text.
  struct Want {
    std::string name;
    std::int64_t index;
    std::string type, key;
  };
  for (const Want& w : {Want{"actor_id", 0, "INT", "pri"}, Want{"film_id", 1, "INT", "pri"},
                        Want{"last_update", 2, "TIMESTAMP", ""}}) {
    // The null check is fatal because the lines after it read through the pointer.
    const ydb::TableField* f = fields.Find(w.name);
    ASSERT_NE(f, nullptr) << w.name;
    EXPECT_EQ(f->Name, w.name);
    EXPECT_EQ(f->Index.v, w.index) << w.name;
    EXPECT_EQ(f->Type, w.type) << w.name;
    EXPECT_EQ(f->Key, w.key) << w.name;
    EXPECT_FALSE(f->Null) << w.name << " is NOT NULL";
    EXPECT_TRUE(f->Default.IsNil()) << w.name << " has no default";
    EXPECT_EQ(f->Extra, "");
    EXPECT_EQ(f->Comment, "");
  }
}

// The staff table offers the contrasting cases: active is NOT NULL with default 1, email may be
// null and keeps the length in its type, staff_id is the key and first_name is not.
TEST_F(SqliteCatalogue, NullableColumnsAndDefaults) {
  auto [fields, err] = db_->TableFields(rt::Background(), "staff");
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  const ydb::TableField* active = fields.Find("active");
  const ydb::TableField* email = fields.Find("email");
  const ydb::TableField* id = fields.Find("staff_id");
  ASSERT_TRUE(active && email && id);
  EXPECT_FALSE(active->Null);
  EXPECT_EQ(yconv::String(active->Default), "1");
  EXPECT_TRUE(email->Null);
  EXPECT_EQ(email->Type, "VARCHAR(50)");
  EXPECT_EQ(id->Key, "pri");
  EXPECT_EQ(fields.Find("first_name")->Key, "");
}

// ---- inserts ----

class SqliteInsert : public SqliteFixture {
 protected:
  void SetUp() override {
    SqliteFixture::SetUp();
    db_ = Build("a.db", "t_");
    // The default on name lets a test tell a column that was left out ('dflt') from one written as
    // null.
    MustExec(db_, "CREATE TABLE t_user(id INTEGER PRIMARY KEY, name TEXT DEFAULT 'dflt', created TEXT)");
    // Drops the CREATE TABLE call, so the recorded statements begin with those of the test.
    rec_->Clear();
  }
  // The table as the model hands it over: with its prefix.
  rt::Result<ydb::SqlResult> Insert(const rt::Slice<rt::AnyMap>& rows, const ydb::DoInsertOption& option) {
    return db_->DoInsert(rt::Background(), nullptr, "t_user", rows, option);
  }
  // Reads the stored name back through the driver, with "<null>" standing for SQL null. It uses
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string NameOf(rt::Int id) {
    auto [value, err] = db_->GetValue(rt::Background(), "SELECT name FROM t_user WHERE id=?", {id});
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    return value.IsNil() ? "<null>" : value.String();
  }
  rt::Ptr<ydb::DB> db_;
};

// Two rows in one statement; replace overwrites the row of an existing
// key, insert-ignore keeps it.
TEST_F(SqliteInsert, ReplaceAndIgnoreOfTwoRowsAreOneStatement) {
  // The affected count separates the two options. Row 1 already exists: replace counts both
  // written rows and not the one it displaced, giving 2, while ignore skips row 1 and counts just
  // row 2, giving 1.
  struct Case {
    ydb::InsertOption option;
    std::string word;
    std::int64_t affected;
    std::string first;
  };
  for (const Case& c : {Case{ydb::InsertOptionReplace, "INSERT OR REPLACE", 2, "a"},
                        Case{ydb::InsertOptionIgnore, "INSERT OR IGNORE", 1, "old"}}) {
    MustExec(db_, "DELETE FROM t_user");
    MustExec(db_, "INSERT INTO t_user(id, name) VALUES(1, 'old')");
    // Cleared after the table is reset, so that Execs holds nothing but the insert under test on
    // each pass.
    rec_->Clear();
    auto [res, err] = Insert({Row({{"id", rt::Int(1)}, {"name", std::string("a")}}),
                              Row({{"id", rt::Int(2)}, {"name", std::string("b")}})},
                             Option(c.option));
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    // The arguments follow the placeholders row by row, and the statement text ends in a space
    // that the comparison includes.
    EXPECT_EQ(Execs(), (std::vector<Call>{{"exec", c.word + " INTO `t_user`(`id`,`name`) VALUES(?,?),(?,?) ",
                                           {std::int64_t(1), std::string("a"), std::int64_t(2), std::string("b")}}}));
    EXPECT_EQ(res.Affected, c.affected) << c.word;
    EXPECT_EQ(NameOf(rt::Int(1)), c.first) << c.word;
    EXPECT_EQ(NameOf(rt::Int(2)), "b") << c.word;
  }
}

// A raw value is written into the statement text and takes no placeholder, so the id is the single
// bound argument.
TEST_F(SqliteInsert, RawValueStandsUnquoted) {
  auto [res, err] = Insert({Row({{"id", rt::Int(1)}, {"created", ydb::Raw{"CURRENT_TIMESTAMP"}}})},
                           Option(ydb::InsertOptionReplace));
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(Execs(), (std::vector<Call>{{"exec", "INSERT OR REPLACE INTO `t_user`(`id`,`created`) VALUES(?,CURRENT_TIMESTAMP) ",
                                         {std::int64_t(1)}}}));
  auto [created, verr] = db_->GetValue(rt::Background(), "SELECT created FROM t_user WHERE id=1");
  ASSERT_EQ(verr, nullptr);
  // The time itself cannot be predicted, so the length is compared. An evaluated time has 19
  // characters, whereas the unevaluated word CURRENT_TIMESTAMP would have 17.
  EXPECT_EQ(created.String().size(), std::string("2024-01-01 00:00:00").size()) << created.String();
}

// Rows of different column sets go in statements of their own, so a
// missing key keeps the column's default instead of writing null.
TEST_F(SqliteInsert, RowsGroupedByColumnSet) {
  for (const ydb::InsertOption option : {ydb::InsertOptionReplace, ydb::InsertOptionIgnore}) {
    MustExec(db_, "DELETE FROM t_user");
    rec_->Clear();
    // Row 3 loses nocolumn, which the table does not have, and so shares the columns of row 1.
    // Groups go out in the order in which their column set first appears: rows 1 and 3 together,
    // then row 2.
    auto [res, err] = Insert({Row({{"id", rt::Int(1)}, {"name", std::string("a")}}), Row({{"id", rt::Int(2)}}),
                              Row({{"id", rt::Int(3)}, {"name", std::string("c")}, {"nocolumn", rt::Int(9)}})},
                             Option(option));
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    const std::string word(option == ydb::InsertOptionReplace ? "INSERT OR REPLACE" : "INSERT OR IGNORE");
    EXPECT_EQ(Execs(), (std::vector<Call>{{"exec", word + " INTO `t_user`(`id`,`name`) VALUES(?,?),(?,?) ",
                                           {std::int64_t(1), std::string("a"), std::int64_t(3), std::string("c")}},
                                          {"exec", word + " INTO `t_user`(`id`) VALUES(?) ", {std::int64_t(2)}}}));
    // The counts of the two statements are added up: 2 + 1.
    EXPECT_EQ(res.Affected, 3);
    EXPECT_EQ(NameOf(rt::Int(2)), "dflt");
  }
}

// Five rows with a batch count of 2 make statements of 2, 2 and 1 rows, and the affected counts
// are summed to 5.
TEST_F(SqliteInsert, BatchesOfTheCount) {
  rt::Slice<rt::AnyMap> rows;
  for (int i = 1; i <= 5; ++i) rows.Append(Row({{"id", rt::Int(i)}, {"name", std::string("n")}}));
  auto [res, err] = Insert(rows, Option(ydb::InsertOptionReplace, rt::Int(2)));
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  std::vector<std::string> texts;
  for (const Call& c : Execs()) texts.push_back(c.sql);
  EXPECT_EQ(texts, (std::vector<std::string>{"INSERT OR REPLACE INTO `t_user`(`id`,`name`) VALUES(?,?),(?,?) ",
                                             "INSERT OR REPLACE INTO `t_user`(`id`,`name`) VALUES(?,?),(?,?) ",
                                             "INSERT OR REPLACE INTO `t_user`(`id`,`name`) VALUES(?,?) "}));
  EXPECT_EQ(res.Affected, 5);
}

// The refusal has to come before any statement is executed, so a caller can rely on the table
// being unchanged.
TEST_F(SqliteInsert, SaveIsRefusedAndSendsNothing) {
  auto [res, err] = Insert({Row({{"id", rt::Int(1)}})}, Option(ydb::InsertOptionSave));
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(yerror::Code(err), ycode::CodeNotSupported);
  EXPECT_EQ(err->Error(), "Save operation is not supported by sqlite driver");
  EXPECT_TRUE(Execs().empty());
}

// The default option adds no OR clause to the statement.
TEST_F(SqliteInsert, PlainInsertIsTheCores) {
  auto [res, err] = Insert({Row({{"id", rt::Int(1)}, {"name", std::string("a")}})}, Option(ydb::InsertOptionDefault));
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  ASSERT_EQ(Execs().size(), 1u);
  EXPECT_EQ(Execs()[0].sql, "INSERT INTO `t_user`(`id`,`name`) VALUES(?,?) ");
}

// Row 1 is already there and a plain insert has no conflict clause, so SQLite's constraint error
// must come back to the caller.
TEST_F(SqliteInsert, StatementErrorIsReturned) {
  MustExec(db_, "INSERT INTO t_user(id, name) VALUES(1, 'old')");
  auto [res, err] = Insert({Row({{"id", rt::Int(1)}, {"name", std::string("a")}})}, Option(ydb::InsertOptionDefault));
  ASSERT_NE(err, nullptr);
  EXPECT_NE(err->Error().find("UNIQUE"), std::string::npos) << err->Error();
}

// SQLite takes a bounded number of parameters in one statement (32766 by
// default, more where the library is built so): a batch beyond them
// fails, and the error says why.
TEST_F(SqliteInsert, BatchBeyondTheParameterLimitFails) {
  // The limit is asked for at run time, as it depends on how the library was built.
  const int limit = ParameterLimit();
  ASSERT_GT(limit, 0);
  rt::Slice<rt::AnyMap> rows;
  // Two parameters a row make limit / 2 + 1 rows the smallest batch that is too large. With a
  // limit of 32766 that is 16384 rows and 32768 parameters.
  for (int i = 1; i <= limit / 2 + 1; ++i) rows.Append(Row({{"id", rt::Int(i)}, {"name", std::string("n")}}));
  auto [res, err] = Insert(rows, Option(ydb::InsertOptionReplace));
  ASSERT_NE(err, nullptr) << limit;
  EXPECT_NE(err->Error().find("too many SQL variables"), std::string::npos) << err->Error();
  // One row fewer just fits: 16383 rows use 32766 parameters. This pins the failure to the limit
  // and not to the rows.
  rows = rows.Sub(0, rows.Len() - 1);
  auto [fits, ferr] = Insert(rows, Option(ydb::InsertOptionReplace));
  EXPECT_EQ(ferr, nullptr) << testutil::ErrorText(ferr);
  EXPECT_EQ(fits.Affected, static_cast<std::int64_t>(limit / 2));
}

}  // namespace
}  // namespace sqlitetest
