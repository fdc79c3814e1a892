/*
 * Builds models over SQLite tables whose time columns differ in name, and checks which columns
 * count as created, updated and deleted time and which condition then hides soft-deleted rows. The
 * fixture lays out the tables anew before each test and can open a handle with altered node
 * settings, so that a case varies either the table or the configuration. The tests are mostly
 * tables of cases: a case supplies the way to get a model, and the loop compares the text the
 * model derives from it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/ydb/model_fixture_test.h"

namespace {

using ModelPtr = rt::Ptr<ydb::Model>;

// Tables of soft time columns on the model's SQLite file, each object in
// a group of its own with the node's soft time settings.
class SoftTime : public ydbtest::ModelTest {
 public:
  // The base set-up must run first: DROP TABLE has no IF EXISTS here, so it relies on a user table
  // being there already.
  void SetUp() override {
    ModelTest::SetUp();
    Exec("DROP TABLE user");
    Exec("CREATE TABLE user(id INTEGER PRIMARY KEY, name TEXT, created_at TEXT, updated_at TEXT, deleted_at TEXT)");
    Exec("CREATE TABLE orders(id INTEGER PRIMARY KEY, uid INTEGER, deleted_at TEXT)");
    Exec("CREATE TABLE plain(id INTEGER PRIMARY KEY, name TEXT)");
    Exec("CREATE TABLE camel(id INTEGER, CTime TEXT, CreatedAt TEXT, UpdateAt TEXT, Deleted_At TEXT)");
    // created_at stands last among three candidates, so that taking the first column that fits
    // would give CreatedAt and fail the test.
    Exec("CREATE TABLE both_names(id INTEGER, CreatedAt TEXT, create_at TEXT, created_at TEXT)");
  }

  rt::Ptr<ydb::DB> Configured(const std::function<void(ydb::ConfigNode&)>& edit) {
    ydb::ConfigNode node{};
    node.Type = "sqlitemodel";
    node.Name = At("a.db");
    edit(node);
    // The running number gives each call a group name of its own, so the settings of one case do
    // not overwrite those of another.
    const std::string group = "soft" + std::to_string(++groups_);
    ydb::SetConfigGroup(group, {node});
    auto [db, err] = ydb::NewByGroup(group);
    // EXPECT and not ASSERT, because an ASSERT macro returns without a value and cannot be used in
    // a function that returns a handle.
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    return db;
  }
};

TEST_F(SoftTime, ColumnsFoundByConfiguredOrDefaultNames) {
  struct Case {
    const char* name;
    std::function<void(ydb::ConfigNode&)> config;
    std::string table;
    std::string created, updated, deleted;
  };
  const auto defaults = [](ydb::ConfigNode&) {};
  // A configured name takes the place of the default ones instead of joining them: with "ctime"
  // the table user has no created column at all, although created_at is there, while the other two
  // columns are still found by default.
  const std::vector<Case> cases = {
      {"default names, exact", defaults, "user", "created_at", "updated_at", "deleted_at"},
      {"default names, loose", defaults, "camel", "CreatedAt", "UpdateAt", "Deleted_At"},
      {"exact name before a loose one", defaults, "both_names", "created_at", "", ""},
      {"configured name matched loosely", [](ydb::ConfigNode& n) { n.CreatedAt = "ctime"; }, "camel", "CTime",
       "UpdateAt", "Deleted_At"},
      {"configured name replaces the defaults", [](ydb::ConfigNode& n) { n.CreatedAt = "ctime"; }, "user", "",
       "updated_at", "deleted_at"},
      {"soft time off for the node", [](ydb::ConfigNode& n) { n.TimeMaintainDisabled = true; }, "user", "", "", ""},
      {"no such columns", defaults, "plain", "", "", ""},
      {"columns that cannot be read", defaults, "unreadable_t", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelPtr m = Configured(c.config)->GetCore()->Model({c.table});
    EXPECT_EQ(m->getSoftFieldNameCreated(), c.created);
    EXPECT_EQ(m->getSoftFieldNameUpdated(), c.updated);
    EXPECT_EQ(m->getSoftFieldNameDeleted(), c.deleted);
  }
}

TEST_F(SoftTime, ConditionThatHidesSoftDeletedRows) {
  struct Case {
    const char* name;
    std::function<ModelPtr(SoftTime&)> build;
    std::string condition;
  };
  // With one table the column stands alone; with a join or a list it is qualified by the alias, or
  // by the table name when there is no alias. A schema is left out of the qualifier: main.user
  // gives `user`.`deleted_at`. Tables without the column add nothing, and an empty string means no
  // condition.
  const std::vector<Case> cases = {
      {"one table", [](SoftTime& t) { return t.M({"user"}); }, "`deleted_at` IS NULL"},
      {"join with aliases",
       [](SoftTime& t) { return t.M({"user", "u"})->LeftJoin("orders", "o", "u.id=o.uid"); },
       "`u`.`deleted_at` IS NULL AND `o`.`deleted_at` IS NULL"},
      {"join of a table without the column",
       [](SoftTime& t) { return t.M({"user", "u"})->InnerJoin("plain", "p", "p.id=u.id"); },
       "`u`.`deleted_at` IS NULL"},
      {"join without aliases", [](SoftTime& t) { return t.M({"plain"})->RightJoin("orders", "orders.uid=plain.id"); },
       "`orders`.`deleted_at` IS NULL"},
      {"list of tables", [](SoftTime& t) { return t.M({"user,orders"}); },
       "`user`.`deleted_at` IS NULL AND `orders`.`deleted_at` IS NULL"},
      {"list with aliases and a schema", [](SoftTime& t) { return t.M({"main.user u, orders AS o"}); },
       "`u`.`deleted_at` IS NULL AND `o`.`deleted_at` IS NULL"},
      {"schema-qualified table in a list", [](SoftTime& t) { return t.M({"main.user,plain"}); },
       "`user`.`deleted_at` IS NULL"},
      {"table without the column", [](SoftTime& t) { return t.M({"plain"}); }, ""},
      {"unscoped", [](SoftTime& t) { return t.M({"user", "u"})->LeftJoin("orders", "o", "u.id=o.uid")->Unscoped(); },
       ""},
      {"soft time off for the node",
       [](SoftTime& t) {
         // The setting belongs to the node, so this case needs a handle of its own. The table does
         // have deleted_at, hence the empty result comes from the setting alone.
         return t.Configured([](ydb::ConfigNode& n) { n.TimeMaintainDisabled = true; })->GetCore()->Model({"user"});
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelPtr m = c.build(*this);
    EXPECT_EQ(m->getConditionForSoftDeleting(), c.condition) << m->tables;
  }
}

TEST_F(SoftTime, QuoteWordIsTheHandlesQuoting) {
  EXPECT_EQ(M()->QuoteWord("name"), "`name`");
  // A name with a dot is not a single word and comes back as it was.
  EXPECT_EQ(M()->QuoteWord("u.name"), "u.name");
}

}  // namespace
