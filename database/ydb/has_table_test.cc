/*
 * Tests the cached answer to whether a table exists, using a driver whose Tables method counts its
 * calls and can be held at a gate. A question the cache cannot answer reaches TablesDB::Tables,
 * which raises the count, waits at the gate and then reads SQLite's own table list. Counter and
 * gate belong to one object for the whole process, so the set-up resets the count, and a test that
 * closes the gate must open it before joining its threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "database/ydb/core_fixture_test.h"
#include "os/ycache/ycache.h"

namespace {

using testutil::ErrorText;

// Lists the tables once per call, each call counted; while the gate is
// closed a listing waits for it.
struct Listings {
  // Atomic because the tests read it without taking mu while listings run in other threads.
  std::atomic<int> count{0};
  std::mutex mu;
  std::condition_variable cv;
  bool open = true;

  void Close() {
    std::lock_guard lock(mu);
    open = false;
  }
  void Open() {
    {
      // The flag changes under the lock so that a waiter cannot miss it between testing the flag
      // and going to sleep.
      std::lock_guard lock(mu);
      open = true;
    }
    cv.notify_all();
  }
  void Pass() {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return open; });
  }
};

Listings& TheListings() {
  static auto* l = new Listings;
  return *l;
}

class TablesDB : public ydbtest::SqliteDB {
 public:
  using SqliteDB::SqliteDB;
  rt::Result<rt::Strings> Tables(const rt::Context& ctx, std::string_view) override {
    // Counted before the gate, so a test can see that a listing has begun while it is still held.
    ++TheListings().count;
    TheListings().Pass();
    auto [pool, err] = db()->Master();
    if (err) return {{}, err};
    auto [rows, qerr] = pool->QueryContext(ctx, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    if (qerr) return {{}, qerr};
    rt::Strings names;
    while (rows->Next()) names.Append(std::get<std::string>(rows->Current()[0]));
    // The loop can end on an error as well as after the last row, so Err goes back along with the
    // names.
    return {names, rows->Err()};
  }
};

class TablesDriver : public ydb::Driver {
 public:
  rt::Result<rt::Ptr<ydb::DB>> New(const ydb::Core& core, const ydb::ConfigNode&) override {
    return {rt::Ptr<ydb::DB>(std::make_shared<TablesDB>(core, "ydbrec")), nullptr};
  }
};

class HasTable : public ydbtest::CoreOps {
 protected:
  void SetUp() override {
    CoreOps::SetUp();
    ydb::Register("sqlitetables", rt::Ptr<ydb::Driver>(std::make_shared<TablesDriver>()));
    ydb::ConfigNode node{};
    node.Type = "sqlitetables";
    node.Name = At("t.db");
    ydb::SetConfigGroup("has_table", ydb::ConfigGroup{node});
    auto [db, err] = ydb::NewByGroup("has_table");
    ASSERT_EQ(err, nullptr) << ErrorText(err);
    db_ = db;
    MustExec(db_, "CREATE TABLE t1(id INTEGER)");
    // Reset last, so that nothing done during the set-up is counted.
    TheListings().count = 0;
  }
};

TEST_F(HasTable, AnswersStayUntilTheCacheIsCleared) {
  auto [missing, err] = db_->HasTable("t2");
  ASSERT_EQ(err, nullptr) << ErrorText(err);
  EXPECT_FALSE(missing);
  MustExec(db_, "CREATE TABLE t2(id INTEGER)");
  // Still false although t2 now exists, because creating a table does not clear the stored answer.
  EXPECT_FALSE(db_->HasTable("t2").value);
  EXPECT_TRUE(db_->HasTable("t1").value);
  // Table names are compared by exact case, although SQLite itself would treat T1 and t1 as one
  // table.
  EXPECT_FALSE(db_->HasTable("T1").value);
  // One listing each for t2, t1 and T1; the repeated question about t2 was answered from the
  // cache.
  EXPECT_EQ(TheListings().count, 3);
  ASSERT_EQ(db_->GetCore()->ClearCacheAll(rt::Background()), nullptr);
  EXPECT_TRUE(db_->HasTable("t2").value);
}

TEST_F(HasTable, ConcurrentFirstQuestionsListOnceAndTheCacheStaysReadable) {
  // Closed before the threads start, so whichever of them lists first is sure to be held.
  TheListings().Close();
  std::atomic<int> answered{0};
  std::vector<std::thread> tasks;
  for (int i = 0; i < 8; ++i) {
    tasks.emplace_back([&] {
      auto [found, err] = db_->HasTable("t1");
      EXPECT_EQ(err, nullptr) << ErrorText(err);
      EXPECT_TRUE(found);
      ++answered;
    });
  }
  // Goes on only once a listing is under way, so the reader below works during it.
  ASSERT_TRUE(testutil::WaitFor([] { return TheListings().count.load() >= 1; }));
  // The listing waits at the gate; the cache answers other reads meanwhile.
  std::atomic<bool> read{false};
  std::thread reader([&] {
    (void)db_->GetCache()->Set(rt::Background(), rt::Any(std::string("other")), rt::Any(1), ytime::Duration{});
    (void)db_->GetCache()->Get(rt::Background(), rt::Any(std::string("other")));
    read = true;
  });
  // If the cache's lock were held during the listing, the reader would block and this wait would
  // run out.
  EXPECT_TRUE(testutil::WaitFor([&] { return read.load(); }, std::chrono::seconds(10)));
  EXPECT_EQ(answered.load(), 0);
  TheListings().Open();
  reader.join();
  for (std::thread& t : tasks) t.join();
  EXPECT_EQ(answered.load(), 8);
  // One listing serves all eight threads: those that come during it share its result, and later
  // ones find the stored answer.
  EXPECT_EQ(TheListings().count.load(), 1);
}

TEST_F(HasTable, AFailedListingIsNotKept) {
  ydb::ConfigNode bad{};
  bad.Type = "sqlitetables";
  // SQLite does not create missing folders. Building the object still succeeds, and the failure
  // shows only when Tables needs a connection.
  bad.Name = At("missing/dir/x.db");
  ydb::SetConfigGroup("has_table_bad", ydb::ConfigGroup{bad});
  auto [db, err] = ydb::NewByGroup("has_table_bad");
  ASSERT_EQ(err, nullptr);
  auto [found, ferr] = db->HasTable("t1");
  EXPECT_NE(ferr, nullptr);
  EXPECT_FALSE(found);
  auto [size, serr] = db->GetCache()->Size(rt::Background());
  // Nothing was stored, so the failure is not remembered as "no such table" and a later question
  // lists again.
  EXPECT_EQ(size, 0);
}

}  // namespace
