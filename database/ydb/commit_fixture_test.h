// A database object of its own group on a SQLite file of the test's folder,
// its SQL log written into a buffer, and the spans of a provider that is not
// the framework's own.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "database/ydb/test_driver_test.h"
#include "database/ydb/tx.h"
#include "database/ydb/ydb.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "net/ytrace/ytrace.h"
#include "os/ylog/ylog.h"

namespace ydbtest {

// Keeps the spans that end.
class SpanRecorder final : public ytrace::SpanProcessor {
 public:
  void OnStart(const rt::Context&, const ytrace::Span&) override {}
  void OnEnd(const ytrace::Span& span) override {
    std::lock_guard lock(mu_);
    ended_.push_back(span);
  }
  rt::error ForceFlush(const rt::Context&) override { return nullptr; }
  rt::error Shutdown(const rt::Context&) override { return nullptr; }
  std::vector<ytrace::Span> Ended() {
    std::lock_guard lock(mu_);
    return ended_;
  }

 private:
  std::mutex mu_;
  std::vector<ytrace::Span> ended_;
};

// Installs a provider of its own with a recorder for the test's length.
class OwnProvider {
 public:
  OwnProvider() : before_(ytrace::GetTracerProvider()) {
    auto provider = ytrace::TracerProvider::New(std::make_shared<ytrace::IDGenerator>());
    provider->RegisterSpanProcessor(recorder_);
    ytrace::SetTracerProvider(provider);
  }
  ~OwnProvider() { ytrace::SetTracerProvider(before_); }
  std::vector<ytrace::Span> Ended() { return recorder_->Ended(); }

 private:
  rt::Ptr<ytrace::TracerProvider> before_;
  std::shared_ptr<SpanRecorder> recorder_ = std::make_shared<SpanRecorder>();
};

class CommitStep : public testutil::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    rec_ = RegisterSqliteDriver();
    rec_->Clear();
  }

  // An object of a group of its own with a master on master_file and, when
  // given, a slave on slave_file.
  rt::Ptr<ydb::DB> Build(const std::string& group, const std::string& master_file = "a.db",
                         const std::string& slave_file = "") {
    ydb::ConfigNode master{};
    master.Type = "sqlitetest";
    master.Name = At(master_file);
    ydb::ConfigGroup nodes{master};
    if (!slave_file.empty()) {
      nodes[0].Role = "master";
      ydb::ConfigNode slave = master;
      slave.Role = "slave";
      slave.Name = At(slave_file);
      nodes.Append(slave);
    }
    ydb::SetConfigGroup(group, nodes);
    auto [db, err] = ydb::NewByGroup(group);
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    auto logger = ylog::New();
    logger->SetWriter(&log_);
    logger->SetStdoutPrint(false);
    db->SetLogger(rt::Ptr<ylog::ILogger>(logger.shared()));
    return db;
  }

  static void MustExec(const rt::Ptr<ydb::DB>& db, const std::string& sql, const rt::AnyList& args = {}) {
    auto [r, err] = db->Exec(rt::Background(), sql, args);
    ASSERT_EQ(err, nullptr) << sql << ": " << testutil::ErrorText(err);
  }

  // The rows of the table as the pool reads them, outside the layer.
  static std::int64_t CountOf(const rt::Ptr<ydb::DB>& db, const std::string& table) {
    auto [pool, err] = db->Master();
    EXPECT_EQ(err, nullptr);
    ysql::Values row;
    EXPECT_EQ(pool->QueryRowContext(rt::Background(), "SELECT count(*) FROM " + table)->Scan(row), nullptr);
    return row.empty() ? -1 : std::get<std::int64_t>(row[0]);
  }

  // A transaction begun through the commit step.
  static rt::Ptr<ydb::TX> Begin(const rt::Ptr<ydb::DB>& db) {
    auto [pool, perr] = db->Master();
    EXPECT_EQ(perr, nullptr);
    ydb::DoCommitInput in;
    in.Db = pool;
    in.Sql = "BEGIN";
    in.Type = std::string(ydb::kCommitBegin);
    in.IsTransaction = true;
    auto [out, err] = db->DoCommit(rt::Background(), std::move(in));
    EXPECT_EQ(err, nullptr) << testutil::ErrorText(err);
    return out.Tx;
  }

  // Commits or rolls back as the transaction's own operations do: a
  // finished transaction is closed.
  static rt::error Finish(const rt::Ptr<ydb::TX>& tx, bool commit) {
    rt::error err = commit ? tx->GetSqlTX()->Commit() : tx->GetSqlTX()->Rollback();
    if (!err) std::static_pointer_cast<ydb::TXCore>(tx.shared())->setClosed();
    return err;
  }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::istringstream in(log_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::ostringstream log_;
  std::shared_ptr<ysqltest::Recorder> rec_;
};

}  // namespace ydbtest
