/*
 * Checks quoting at two levels: the free functions with quotes and prefix passed in, and the Core
 * methods with those of a configured database. The fixture registers a driver, stores a config
 * group with the prefix t_ and opens it, so each Core test starts from the same settings. The
 * table-driven cases print their input on failure to show which one broke.
 */
#include "database/ydb/quote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ydb/test_driver_test.h"
#include "database/ydb/ydb.h"
#include "internal/testutil/testutil.h"

namespace {

// A name already in backticks comes back unchanged, so quoting twice adds nothing.
TEST(DoQuoteWord, OnlyPlainWords) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"name", "`name`"},   {"user-id_2", "`user-id_2`"}, {"`name`", "`name`"}, {"u.name", "u.name"},
      {"a b", "a b"},       {"*", "*"},                   {"COUNT(1)", "COUNT(1)"}, {"", ""},
  };
  for (const auto& [word, want] : cases) EXPECT_EQ(ydb::doQuoteWord(word, "`", "`"), want) << word;
  EXPECT_EQ(ydb::doQuoteWord("name", "", ""), "name");
}

TEST(DoQuoteString, FirstWordOfEachItem) {
  EXPECT_EQ(ydb::doQuoteString("id, name AS n, u.age, COUNT(1), NULL", "`", "`"),
            "`id`,`name` AS n,`u`.`age`,COUNT(1),NULL");
  // The middle part s stays bare, the two blanks before x shrink to one, and small-letter null is
  // left alone like NULL.
  EXPECT_EQ(ydb::doQuoteString("db.s.t  x, null", "\"", "\""), "\"db\".s.\"t\" x,null");
}

// The case t_ shows that a name must be longer than the prefix to count as carrying it.
TEST(DoQuoteTableName, PrefixOnceThenQuoted) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"user u", "`t_user` u"},          {"db.user", "`db`.`t_user`"}, {"t_user", "`t_user`"},
      {"t_", "`t_t_`"},                  {"`user`", "`t_user`"},       {"a, db.b AS x", "`t_a`,`db`.`t_b` AS x"},
  };
  for (const auto& [table, want] : cases) EXPECT_EQ(ydb::doQuoteTableName(table, "t_", "`", "`"), want) << table;
}

// The core's forms take the quote characters and prefix of the outer object.
class QuoteOfCore : public ::testing::Test {
 protected:
  void SetUp() override {
    ydbtest::RegisterSqliteDriver();
    ydb::ConfigNode node{};
    node.Type = "sqlitetest";
    node.Name = "/tmp/never-opened.db";
    node.Prefix = "t_";
    ydb::SetConfigGroup("quote", {node});
    auto [db, err] = ydb::NewByGroup("quote");
    // A failure here ends SetUp before db_ is set, and gtest then skips the test body, so no test
    // uses a null db_.
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    db_ = db;
  }
  rt::Ptr<ydb::DB> db_;
};

TEST_F(QuoteOfCore, WithTheDriversQuotes) {
  ydb::Core* core = db_->GetCore();
  EXPECT_EQ(core->QuoteWord("  name "), "`name`");
  EXPECT_EQ(core->QuoteWord("   "), "");
  EXPECT_EQ(core->QuoteString("id, u.age"), "`id`,`u`.`age`");
  EXPECT_EQ(core->QuotePrefixTableName("user u"), "`t_user` u");
  // The core alone has no quote characters.
  ydb::Core bare;
  EXPECT_EQ(bare.QuoteWord("name"), "name");
  EXPECT_EQ(bare.GetChars(), (std::pair<std::string, std::string>{"", ""}));
}

TEST_F(QuoteOfCore, GuessPrimaryTableName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"user u, order o", "user"},
      {"db.`user` AS u", "user"},
      {"`user`", "user"},
      {"(SELECT id FROM user) AS t", ""},
      {" , ", ""},
      {"", ""},
  };
  // The fixture's prefix is not applied: the guess returns the name as written.
  for (const auto& [table, want] : cases) EXPECT_EQ(db_->GetCore()->guessPrimaryTableName(table), want) << table;
}

TEST(StructTagPriority, OrmFirst) {
  const rt::Strings& p = ydb::structTagPriority();
  // With a single entry, the comparison of the tail below could pass on two empty lists.
  ASSERT_GT(p.Len(), 1u);
  EXPECT_EQ(p[0], "orm");
  EXPECT_EQ(p.Sub(1).ToVector(), yconv::StructTagPriority().ToVector());
}

}  // namespace
