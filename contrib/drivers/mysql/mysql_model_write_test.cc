// The model's writes through the driver on the server, its statements
// kept by the recording adapter passing them on to the server's adapter.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "contrib/drivers/mysql/server_fixture_test.h"
#include "database/ysql/ysqltest/ysqltest.h"

namespace mysql {
namespace {

// The static's initializer registers the adapter on the first call, and later calls return the
// same recorder. That first call has to come before a pool is opened under "mysql-model-writes",
// which is why SetUp calls this early. The recorder outlives each test, so callers clear it before
// the statements they want to compare.
const std::shared_ptr<ysqltest::Recorder>& Recorder() {
  static const auto rec = ysqltest::Recorder::Register("mysql-model-writes", "mysql");
  return rec;
}

// The driver with its pools opened over the recorder.
class Recorded : public Driver {
 public:
  using Driver::Driver;
  // Wraps the core in another Recorded, so the database object handed out keeps this class's Open.
  rt::Result<rt::Ptr<ydb::DB>> New(const ydb::Core& core, const ydb::ConfigNode&) override {
    return {rt::Ptr<ydb::DB>(std::make_shared<Recorded>(core)), nullptr};
  }
  // Works on a copy because the node is const and Source writes to the node it gets, such as the
  // escaped time zone. Source runs first, so FilteredNodeLink sees the node as Source left it.
  rt::Result<ydb::PoolPtr> Open(const ydb::ConfigNode& config) override {
    ydb::ConfigNode node = config;
    const std::string source = Source(node);
    return ydb::OpenPool("mysql-model-writes", source, ydb::FilteredNodeLink(node));
  }
};

rt::AnyMap Row(std::initializer_list<std::pair<const std::string, rt::Any>> items) { return rt::AnyMap(items); }

class ModelWrites : public Server {
 protected:
  // The base SetUp points the group at a plain "mysql" node. The group is set again here, before
  // Db(), so that db_ opens its pool over the recorder. Without a link the base has made no
  // database, and the skip keeps the test body from running.
  void SetUp() override {
    Server::SetUp();
    if (link_.empty()) GTEST_SKIP() << "YX_TEST_MYSQL_LINK is not set";
    Recorder();
    ydb::Register("mysql-model-writes", rt::Ptr<ydb::Driver>(std::make_shared<Recorded>()));
    ydb::SetConfigGroup(group_, {Node("mysql-model-writes")});
    db_ = Db();
    // The two time columns are the ones the model fills by itself: the tests never pass them, yet
    // the expected statements list them.
    Run("CREATE TABLE user(id INT PRIMARY KEY, name VARCHAR(64), age INT, views INT, created_at DATETIME, "
        "updated_at DATETIME)");
    Run("INSERT INTO user VALUES(1, 'old', 1, 10, '2000-01-01 00:00:00', '2000-01-01 00:00:00')");
    // Drops the CREATE and INSERT above from the record, so a test sees its own statements only.
    Recorder()->Clear();
  }
  // A failed ASSERT returns from this helper only; the test is marked as failed but its body goes
  // on.
  void Run(const std::string& sql) {
    auto [r, err] = db_->Exec(rt::Background(), sql);
    ASSERT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
  }
  // Row 1 as "name|age|views|created_at is the old one|updated_at is new".
  std::string One() {
    // The server compares the times, so each comes back as 1 or 0 and the result doesn't depend on
    // the clock or on how times are formatted.
    auto [row, err] = db_->GetOne(rt::Background(),
                                  "SELECT name, age, views, created_at = '2000-01-01', updated_at > '2000-01-01' "
                                  "FROM user WHERE id = 1");
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    std::string out;
    // A null value pointer stands for SQL NULL and is written out as "NULL", as for views after a
    // replace.
    for (std::size_t i = 0; i < row.Len(); ++i) out += (i ? "|" : "") + (row.Value(i) ? row.Value(i)->String() : "NULL");
    return out;
  }
  // Keeps calls of the kind "exec" and passes over the others, so reads don't disturb the
  // comparison.
  std::vector<std::string> Writes() {
    std::vector<std::string> out;
    for (const ysqltest::Call& c : Recorder()->Calls()) {
      if (c.kind == "exec") out.push_back(c.sql);
    }
    return out;
  }

  rt::Ptr<ydb::DB> db_;
};

TEST_F(ModelWrites, SaveReplaceAndIgnoreOnTheServer) {
  using ModelPtr = rt::Ptr<ydb::Model>;
  // Id 1 is already taken, so each write meets a duplicate key. Leaving out views shows whether
  // the old row survived: it stays 10 after an update and turns NULL when the row is replaced.
  const rt::AnyMap again = Row({{"id", rt::Any(rt::Int(1))}, {"name", rt::Any(std::string("new"))},
                                {"age", rt::Any(rt::Int(2))}});
  struct Case {
    const char* name;
    // Shapes the model before the write, for instance by naming the columns to update on a
    // duplicate key; run then does the write.
    std::function<ModelPtr(ModelPtr)> set;
    std::function<rt::Result<ydb::SqlResult>(ModelPtr)> run;
    std::string sent;  // empty where the assignments' order is the map's
    std::string row;
  };
  const std::string insert = "INSERT INTO `user`(`id`,`name`,`age`,`created_at`,`updated_at`) VALUES(?,?,?,?,?) ";
  // The rows follow the layout of One(). With the raw assignment, "old|1|11|1|0" means that only
  // views changed, from 10 to 10+1.
  const std::vector<Case> cases = {
      {"save leaves the created time alone", [](ModelPtr m) { return m; },
       [&](ModelPtr m) { return m->Save(again); },
       insert + "ON DUPLICATE KEY UPDATE `id`=VALUES(`id`),`name`=VALUES(`name`),`age`=VALUES(`age`),"
                "`updated_at`=VALUES(`updated_at`)",
       "new|2|10|1|1"},
      {"save with excluded columns updates the created time too", [](ModelPtr m) { return m->OnDuplicateEx("id"); },
       [&](ModelPtr m) { return m->Save(again); }, "", "new|2|10|0|1"},
      {"save of the named columns", [](ModelPtr m) { return m->OnDuplicate("name, age"); },
       [&](ModelPtr m) { return m->Save(again); }, "", "new|2|10|1|0"},
      {"save with a raw assignment",
       [](ModelPtr m) { return m->OnDuplicate(Row({{"views", rt::Any(ydb::Raw("views+1"))}})); },
       [&](ModelPtr m) { return m->Save(again); }, insert + "ON DUPLICATE KEY UPDATE `views`=views+1",
       "old|1|11|1|0"},
      {"replace", [](ModelPtr m) { return m; }, [&](ModelPtr m) { return m->Replace(again); },
       "REPLACE INTO `user`(`id`,`name`,`age`,`created_at`,`updated_at`) VALUES(?,?,?,?,?) ", "new|2|NULL|0|1"},
      {"insert ignore", [](ModelPtr m) { return m; }, [&](ModelPtr m) { return m->InsertIgnore(again); },
       "INSERT IGNORE INTO `user`(`id`,`name`,`age`,`created_at`,`updated_at`) VALUES(?,?,?,?,?) ", "old|1|10|1|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts row 1 back to the same start for each case, including views after a replace. The record
    // is cleared afterwards so that this UPDATE isn't counted as the case's write.
    Run("UPDATE user SET name='old', age=1, views=10, created_at='2000-01-01', updated_at='2000-01-01'");
    Recorder()->Clear();
    auto [res, err] = c.run(c.set(db_->GetCore()->Model({"user"})));
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    const std::vector<std::string> sent = Writes();
    // Must stop the test on a mismatch, since sent[0] is read next.
    ASSERT_EQ(sent.size(), 1u);
    if (!c.sent.empty()) EXPECT_EQ(sent[0], c.sent);
    EXPECT_EQ(One(), c.row);
  }
}

TEST_F(ModelWrites, HostileValuesAreOnlyArgumentsOnTheServer) {
  const std::vector<std::string> hostile = {"x'; DROP TABLE user; --", "a\\' OR '1'='1", "back\\slash\\", "?", "; --",
                                            "\"q\" `b` 'c'"};
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    SCOPED_TRACE(hostile[i]);
    // Row 1 exists from SetUp, so the ids start at 2.
    const rt::Int id = static_cast<rt::Int>(i + 2);
    Recorder()->Clear();
    auto [r1, e1] = db_->GetCore()->Model({"user"})->Insert(Row({{"id", rt::Any(id)}, {"name", rt::Any(hostile[i])}}));
    ASSERT_EQ(e1, nullptr) << testutil::ErrorText(e1);
    // The hostile text goes in twice, as new value and as condition, while the model adds its
    // updated_at argument between them. An argument bound out of order would leave the wrong name
    // in the row.
    auto [r2, e2] = db_->GetCore()->Model({"user"})->Data("name=?", hostile[i] + "!")->Where("name", hostile[i])->Update();
    ASSERT_EQ(e2, nullptr) << testutil::ErrorText(e2);
    // Comparing the whole text shows that no part of a value got into the SQL.
    EXPECT_EQ(Writes(), (std::vector<std::string>{
                            "INSERT INTO `user`(`id`,`name`,`created_at`,`updated_at`) VALUES(?,?,?,?) ",
                            "UPDATE `user` SET name=?,updated_at=? WHERE `name`=?"}));
    auto [got, gerr] = db_->GetCore()->Model({"user"})->Where("id", id)->Value("name");
    ASSERT_EQ(gerr, nullptr) << testutil::ErrorText(gerr);
    EXPECT_EQ(got.String(), hostile[i] + "!");
  }
  auto [n, cerr] = db_->GetCore()->Model({"user"})->Count();
  ASSERT_EQ(cerr, nullptr) << testutil::ErrorText(cerr);
  // Six inserted rows and row 1 make 7, so no statement removed or added a row.
  EXPECT_EQ(n, static_cast<rt::Int>(hostile.size() + 1));
}

}  // namespace
}  // namespace mysql
