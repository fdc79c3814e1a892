// The model's reads on the MariaDB server of YX_TEST_MYSQL_LINK, through
// a recording adapter in pass-through mode: the forms SQLite lacks (the
// shared lock, parenthesised unions) and hostile values in conditions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ydb/ydb.h"
#include "database/ysql/mysql_source.h"
#include "database/ysql/ysql.h"
#include "database/ysql/ysqltest/server_link.h"
#include "database/ysql/ysqltest/ysqltest.h"
#include "internal/testutil/testutil.h"

namespace ydbtest {
namespace {

// A database object over the server that quotes as MySQL does and has no
// catalogue of its own.
class MariaDB : public ydb::Core {
 public:
  explicit MariaDB(const ydb::Core& core) : Core(core) {}
  // The pool opens under the name the recorder is registered with in SetUp, so what this database
  // object sends is recorded before it reaches MySQL.
  rt::Result<ydb::PoolPtr> Open(const ydb::ConfigNode& node) override { return ysql::Pool::Open("ydbmaria", node.Link); }
  std::pair<std::string, std::string> GetChars() override { return {"`", "`"}; }
};

class MariaDriver : public ydb::Driver {
 public:
  rt::Result<rt::Ptr<ydb::DB>> New(const ydb::Core& core, const ydb::ConfigNode&) override {
    return {rt::Ptr<ydb::DB>(std::make_shared<MariaDB>(core)), nullptr};
  }
};

class ModelReadsServer : public ::testing::Test {
 protected:
  // Gives each test a database of its own with three users. A plain "mysql" pool creates and drops
  // it, so those statements stay out of the record.
  void SetUp() override {
    const std::string link = ysqltest::ServerLink("YX_TEST_MYSQL_LINK");
    // Leaves admin_ null, which TearDown checks before it drops anything.
    if (link.empty()) return;
    // A function's static is initialised once, so the driver name is registered a single time and
    // the tests of this class share one recorder.
    static auto rec = ysqltest::Recorder::Register("ydbmaria", "mysql");
    rec_ = rec;
    ydb::Register("ydbmaria", rt::Ptr<ydb::Driver>(std::make_shared<MariaDriver>()));
    auto [admin, err] = ysql::Pool::Open("mysql", link);
    ASSERT_EQ(err, nullptr);
    admin_ = admin;
    database_ = "yx_reads_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what a run that ended before TearDown may have left under the same name.
    AdminExec("DROP DATABASE IF EXISTS `" + database_ + "`");
    AdminExec("CREATE DATABASE `" + database_ + "` CHARACTER SET utf8mb4");
    auto [source, perr] = ysql::ParseMysqlSource(link);
    ASSERT_EQ(perr, nullptr);
    // Same server and account as the admin link, with only the database replaced by the test's
    // own.
    source.database = database_;
    ydb::ConfigNode node{};
    node.Type = "ydbmaria";
    node.Link = source.String();
    ydb::SetConfigGroup(database_, {node});
    auto [db, derr] = ydb::NewByGroup(database_);
    ASSERT_EQ(derr, nullptr) << testutil::ErrorText(derr);
    db_ = db;
    Exec("CREATE TABLE `user`(id INT PRIMARY KEY, nickname VARCHAR(64), age INT)");
    Exec("INSERT INTO `user` VALUES(1,'ann',16),(2,'bob',18),(3,'cid',30)");
    // Drops the set-up's statements, so a test sees just what it sends itself.
    rec_->Clear();
  }
  void TearDown() override {
    if (!admin_) return;
    AdminExec("DROP DATABASE IF EXISTS `" + database_ + "`");
    (void)admin_->Close();
  }
  void AdminExec(const std::string& sql) {
    auto [r, err] = admin_->ExecContext(rt::Background(), sql);
    ASSERT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
  }
  void Exec(const std::string& sql, const rt::AnyList& args = {}) {
    auto [r, err] = db_->Exec(rt::Background(), sql, args);
    ASSERT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
  }
  rt::Ptr<ydb::Model> M() { return db_->GetCore()->Model({"user"}); }
  // Keeps only the calls of kind "query", in the order they were sent; the inserts and other calls
  // the recorder notes are left out.
  std::vector<std::string> Queries() const {
    std::vector<std::string> out;
    for (const auto& call : rec_->Calls()) {
      if (call.kind == "query") out.push_back(call.sql);
    }
    return out;
  }

  std::shared_ptr<ysql::Pool> admin_;
  std::shared_ptr<ysqltest::Recorder> rec_;
  // Names both the server's database and the configuration group, so both are distinct for each
  // test.
  std::string database_;
  rt::Ptr<ydb::DB> db_;
};

TEST_F(ModelReadsServer, SharedLockAndUnionsRunOnTheServer) {
  // The locking read runs inside a transaction because a shared row lock lasts only until its
  // transaction ends. An error returned from the callback comes back as terr.
  rt::error terr = db_->Transaction(rt::Background(), [&](const rt::Context& ctx, rt::Ptr<ydb::TX> tx) -> rt::error {
    auto [row, err] = M()->TX(tx)->Where("id", 2)->LockShared()->One();
    if (err) return err;
    EXPECT_EQ(row.Get("nickname")->String(), "bob");
    return nullptr;
  });
  ASSERT_EQ(terr, nullptr) << testutil::ErrorText(terr);
  EXPECT_EQ(Queries(), (std::vector<std::string>{"SELECT * FROM `user` WHERE `id`=? LIMIT 1 LOCK IN SHARE MODE"}));

  // Without this the locking read would still stand first in the list compared below.
  rec_->Clear();
  // The parts select ids 1, 2 and 2. UNION merges equal rows, so two remain.
  auto [rows, err] = db_->GetCore()
                         ->Union({M()->Fields("id")->Where("id", 1), M()->Fields("id")->Where("id", 2),
                                  M()->Fields("id")->Where("id", 2)})
                         ->All();
  ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
  EXPECT_EQ(rows.Len(), 2) << "UNION drops the repeated row";
  EXPECT_EQ(Queries(), (std::vector<std::string>{"(SELECT `id` FROM `user` WHERE `id`=?) UNION (SELECT `id` FROM "
                                                 "`user` WHERE `id`=?) UNION (SELECT `id` FROM `user` WHERE `id`=?)"}));
  // UNION ALL keeps repeated rows: the same user selected twice counts as 2.
  auto [all_rows, aerr] = M()->UnionAll({M()->Where("id", 2), M()->Where("id", 2)})->Count();
  ASSERT_EQ(aerr, nullptr) << testutil::ErrorText(aerr);
  EXPECT_EQ(all_rows, 2);
}

TEST_F(ModelReadsServer, HostileValuesInConditionsAreOnlyArguments) {
  // Quotes, backslashes, comment marks, a second statement and a question mark: each would change
  // the statement or its placeholders if it were pasted into the text.
  const std::vector<std::string> hostile = {"x' OR '1'='1", "a\\' OR 1=1 -- ", "\\", "--", "1; DROP TABLE user; --",
                                            "what?", "\"q\" OR \"\"=\""};
  // Ids from 100 on keep clear of the seeded 1 to 3 and lead back from a row to its value.
  for (std::size_t i = 0; i < hostile.size(); ++i) Exec("INSERT INTO `user` VALUES(?, ?, 0)", {rt::Int(100 + i), hostile[i]});
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    SCOPED_TRACE(hostile[i]);
    rec_->Clear();
    // The second value, with a question mark added, equals no stored nickname, so the OR adds an
    // argument but no row and exactly one row must come back.
    auto [rows, err] = M()->Where("nickname", hostile[i])->WhereOr("nickname", hostile[i] + "?")->All();
    ASSERT_EQ(err, nullptr) << testutil::ErrorText(err);
    ASSERT_EQ(rows.Len(), 1);
    EXPECT_EQ(rows[0].Get("id")->Int64(), static_cast<std::int64_t>(100 + i));
    for (const std::string& sql : Queries()) EXPECT_EQ(sql.find(hostile[i]), std::string::npos) << sql;
    // Reads the nickname back by id, to show that it was stored unchanged as well as matched.
    auto [name, verr] = M()->Value("nickname", "id", rt::Int(100 + i));
    ASSERT_EQ(verr, nullptr);
    EXPECT_EQ(name.String(), hostile[i]);
  }
  auto [n, err] = M()->Count();
  ASSERT_EQ(err, nullptr);
  // Three seeded users and seven inserted ones make 10, so the table is still there and no
  // condition matched or removed more than it should.
  EXPECT_EQ(n, 3 + static_cast<rt::Int>(hostile.size()));
}

}  // namespace
}  // namespace ydbtest
