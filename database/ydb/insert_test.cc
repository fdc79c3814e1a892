/*
 * Runs inserts against a SQLite database through a recording driver and checks both the statements
 * sent and the rows that end up in the tables. Each test gets a database named after it, with the
 * tables user and ab, and starts with an empty record. Most tests go through Run, which wraps
 * DoInsert; the last ones call the core's helpers for the on-duplicate clause, the created-time
 * names and the column order directly.
 */
#include <gtest/gtest.h>

#include "database/ydb/core_fixture_test.h"
#include "errors/ycode/ycode.h"

namespace {

using testutil::ErrorText;

class Insert : public ydbtest::CoreOps {
 protected:
  // The base class is set up first, since Build and rec_ come from it. Clearing the record last
  // drops the CREATE TABLE statements, so Execs starts with what the test itself sends.
  void SetUp() override {
    CoreOps::SetUp();
    db_ = Build("insert_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    MustExec(db_, "CREATE TABLE user(id INTEGER PRIMARY KEY, name TEXT, created_at TEXT)");
    // The default on b lets a test tell a column left out of the statement from one that was sent.
    MustExec(db_, "CREATE TABLE ab(a INTEGER, b TEXT DEFAULT 'dflt')");
    rec_->Clear();
  }

  rt::Result<ydb::SqlResult> Run(std::string_view table, const rt::Slice<rt::AnyMap>& rows, rt::Int batch = 0,
                                 ydb::InsertOption option = ydb::InsertOptionDefault) {
    ydb::DoInsertOption opt{};
    opt.BatchCount = batch;
    opt.InsertOption = option;
    return db_->DoInsert(rt::Background(), nullptr, table, rows, opt);
  }

  // Ids run from 1 to n and every name is "u", so a test can make a chosen row collide by
  // inserting its id beforehand.
  static rt::Slice<rt::AnyMap> Users(int n) {
    rt::Slice<rt::AnyMap> rows;
    for (int i = 1; i <= n; ++i) rows.Append(rt::AnyMap{{"id", rt::Any(rt::Int(i))}, {"name", rt::Any("u")}});
    return rows;
  }

  rt::Ptr<ydb::DB> db_;
};

TEST_F(Insert, BatchesOfTheBatchCountAndTheRowsAffectedSummed) {
  auto [res, err] = Run("user", Users(5), 2);
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  // The trailing space stands before the on-duplicate clause, which is empty for a plain insert.
  const std::string two = "INSERT INTO `user`(`id`,`name`) VALUES(?,?),(?,?) ";
  EXPECT_EQ(Execs(), (std::vector<std::string>{two, two, "INSERT INTO `user`(`id`,`name`) VALUES(?,?) "}));
  auto [n, nerr] = res.RowsAffected();
  EXPECT_EQ(nerr, nullptr);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(CountOf(db_, "user"), 5);
}

TEST_F(Insert, StatementsPerBatchCount) {
  struct Case {
    rt::Int batch;
    int rows;
    std::size_t statements;
  } cases[] = {{0, 1000, 1}, {1, 3, 3}, {2, 5, 3}, {1000, 7, 1}, {-1, 4, 1}};
  // Five rows in batches of 2 need 3 statements, a batch larger than the list needs one, and both
  // 0 and -1 put all rows into one.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "batch " << c.batch.v << ", rows " << c.rows);
    // Every case inserts ids from 1 again, so the table is emptied first; the record is cleared
    // after that, or the DELETE could count as a statement.
    MustExec(db_, "DELETE FROM user");
    rec_->Clear();
    auto [res, err] = Run("user", Users(c.rows), c.batch);
    ASSERT_EQ(err, nullptr) << ErrorText(err);
    EXPECT_EQ(Execs().size(), c.statements);
    EXPECT_EQ(res.Affected, c.rows);
    EXPECT_EQ(CountOf(db_, "user"), c.rows);
  }
}

TEST_F(Insert, RowsGroupedByColumnSetInFirstAppearanceOrderKeepTheDefaults) {
  // The first row names b before a, yet the statement lists a first, as the table does. The third
  // row joins the first one's group although the second lies between them, so two statements are
  // sent for three rows.
  rt::Slice<rt::AnyMap> rows{rt::AnyMap{{"b", rt::Any("x")}, {"a", rt::Any(rt::Int(1))}},
                             rt::AnyMap{{"a", rt::Any(rt::Int(2))}},
                             rt::AnyMap{{"a", rt::Any(rt::Int(3))}, {"b", rt::Any("z")}}};
  auto [res, err] = Run("ab", rows);
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(Execs(), (std::vector<std::string>{"INSERT INTO `ab`(`a`,`b`) VALUES(?,?),(?,?) ",
                                               "INSERT INTO `ab`(`a`) VALUES(?) "}));
  EXPECT_EQ(res.Affected, 3);
  // The row with a=2 went out in a statement that does not name b, so the database filled in the
  // default instead of a null.
  auto [b, verr] = db_->GetValue(rt::Background(), "SELECT b FROM ab WHERE a=2");
  ASSERT_EQ(verr, nullptr);
  EXPECT_EQ(b.String(), "dflt");
}

TEST_F(Insert, KeysThatAreNoColumnsAreLeftOutAndRawValuesWrittenIn) {
  rt::Slice<rt::AnyMap> rows{rt::AnyMap{{"id", rt::Any(rt::Int(1))},
                                        {"name", rt::Any(ydb::Raw("'x' || 'y'"))},
                                        {"nosuch", rt::Any(rt::Int(9))}}};
  auto [res, err] = Run("user", rows);
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(Execs(), std::vector<std::string>{"INSERT INTO `user`(`id`,`name`) VALUES(?,'x' || 'y') "});
  // Only the id is bound. The Raw text stands in the statement itself, where SQLite evaluates it
  // to "xy".
  EXPECT_EQ(LastExecArgs(), (ysql::Values{std::int64_t(1)}));
  auto [name, verr] = db_->GetValue(rt::Background(), "SELECT name FROM user WHERE id=1");
  EXPECT_EQ(name.String(), "xy");
}

TEST_F(Insert, ARowWithoutAnyColumnFailsTheWholeCallBeforeAnythingIsSent) {
  // The first row is valid on its own. Nothing is sent for it either, because all rows are grouped
  // before the first statement.
  rt::Slice<rt::AnyMap> rows{rt::AnyMap{{"id", rt::Any(rt::Int(1))}}, rt::AnyMap{{"nosuch", rt::Any(rt::Int(1))}}};
  auto [res, err] = Run("user", rows);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(CodeOf(err), ycode::CodeMissingParameter.Code());
  EXPECT_EQ(err->Error(), "data list cannot be empty");
  EXPECT_TRUE(Execs().empty());
  EXPECT_EQ(CountOf(db_, "user"), 0);
}

// A default result with no error, and no statement reaches the driver.
TEST_F(Insert, NoRowsSendNothing) {
  auto [res, err] = Run("user", {});
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(res.Affected, 0);
  EXPECT_TRUE(Execs().empty());
}

TEST_F(Insert, AFailingStatementStopsTheWalkAndKeepsWhatRan) {
  // Id 3 is taken, so the batch with ids 1 and 2 goes through and the one with 3 and 4 fails as a
  // whole. That leaves two recorded statements and three rows: the taken one and the first batch.
  MustExec(db_, "INSERT INTO user(id, name) VALUES(3, 'taken')");
  rec_->Clear();
  auto [res, err] = Run("user", Users(4), 2);
  EXPECT_NE(err, nullptr);
  EXPECT_EQ(Execs().size(), 2u);
  EXPECT_EQ(CountOf(db_, "user"), 3);
}

TEST_F(Insert, StatementWordsOfTheOptions) {
  struct Case {
    ydb::InsertOption option;
    std::string_view word;
  } cases[] = {{ydb::InsertOptionDefault, "INSERT"},
               {ydb::InsertOptionReplace, "REPLACE"},
               {ydb::InsertOptionSave, "INSERT"},
               {ydb::InsertOptionIgnore, "INSERT IGNORE"},
               {ydb::InsertOption(9), "INSERT"}};
  for (const Case& c : cases) EXPECT_EQ(ydb::InsertOptionWord(c.option), c.word) << c.option.v.v;

  // The row with id 1 exists already, so a plain insert would fail on the primary key; REPLACE
  // puts the new row in its place.
  MustExec(db_, "INSERT INTO user(id, name) VALUES(1, 'old')");
  auto [res, err] = Run("user", Users(1), 0, ydb::InsertOptionReplace);
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  auto [name, verr] = db_->GetValue(rt::Background(), "SELECT name FROM user WHERE id=1");
  EXPECT_EQ(name.String(), "u");
}

TEST_F(Insert, SaveEndsInTheOnDuplicateClauseWithoutTheCreatedTime) {
  rt::Slice<rt::AnyMap> rows{rt::AnyMap{
      {"created_at", rt::Any("now")}, {"name", rt::Any("n")}, {"id", rt::Any(rt::Int(1))}}};
  (void)Run("user", rows, 0, ydb::InsertOptionSave);  // SQLite refuses the clause
  // The statement is recorded even though SQLite rejects it, so the test looks at its text and
  // ignores the outcome.
  ASSERT_EQ(Execs().size(), 1u);
  EXPECT_EQ(Execs()[0],
            "INSERT INTO `user`(`id`,`name`,`created_at`) VALUES(?,?,?) "
            "ON DUPLICATE KEY UPDATE `id`=VALUES(`id`),`name`=VALUES(`name`)");
}

TEST_F(Insert, OnDuplicateClauseSources) {
  ydb::Core* core = db_->GetCore();
  // The last two names both count as the created time when nothing is configured, one exactly and
  // one by the loose comparison, so neither appears in the final expectation.
  const rt::Strings columns{"id", "name", "create_at", "CreatedAt"};
  ydb::DoInsertOption text{};
  text.OnDuplicateStr = "name=VALUES(name)";
  // Set together with the text to show that the map is then ignored.
  text.OnDuplicateMap = rt::AnyMap{{"id", rt::Any("id")}};
  EXPECT_EQ(core->formatOnDuplicate(columns, text), "ON DUPLICATE KEY UPDATE name=VALUES(name)");
  ydb::DoInsertOption raw{};
  raw.OnDuplicateMap = rt::AnyMap{{"views", rt::Any(ydb::Raw("views+1"))}};
  EXPECT_EQ(core->formatOnDuplicate(columns, raw), "ON DUPLICATE KEY UPDATE `views`=views+1");
  ydb::DoInsertOption named{};
  named.OnDuplicateMap = rt::AnyMap{{"name", rt::Any("nick")}};
  EXPECT_EQ(core->formatOnDuplicate(columns, named), "ON DUPLICATE KEY UPDATE `name`=VALUES(`nick`)");
  EXPECT_EQ(core->formatOnDuplicate(columns, {}),
            "ON DUPLICATE KEY UPDATE `id`=VALUES(`id`),`name`=VALUES(`name`)");
}

TEST_F(Insert, SoftCreatedTimeNamesByTheNodeSetting) {
  // Without a setting the built-in names match in any case and with other separators. With "ctime"
  // set, only that name keeps the loose match, and "created_at" has to be written exactly.
  struct Case {
    std::string configured;
    std::string name;
    bool soft;
  } cases[] = {
      {"", "created_at", true}, {"", "CreatedAt", true},   {"", "create-at", true}, {"", "", false},
      {"", "updated_at", false}, {"ctime", "CTime", true}, {"ctime", "CreatedAt", false},
      {"ctime", "created_at", true}, {"ctime", "Created_At", false},
  };
  for (const Case& c : cases) {
    // The setting is read from the database's own config, so each case builds a new database from
    // its own node.
    ydb::ConfigNode node{};
    node.Type = "sqlitetest";
    node.Name = At("soft.db");
    node.CreatedAt = c.configured;
    auto [db, err] = ydb::newDBByConfigNode(node, "");
    ASSERT_EQ(err, nullptr) << ErrorText(err);
    EXPECT_EQ(db->GetCore()->isSoftCreatedFieldName(c.name), c.soft) << c.configured << " " << c.name;
  }
}

TEST_F(Insert, FieldsToSequenceGivesTableOrderAndDropsOtherNames) {
  // The fields are asked for out of table order and with one unknown name; "x" disappears without
  // an error.
  auto [seq, err] = db_->GetCore()->fieldsToSequence(rt::Background(), "user", {"created_at", "x", "id"});
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_EQ(seq, (rt::Strings{"id", "created_at"}));
}

}  // namespace
