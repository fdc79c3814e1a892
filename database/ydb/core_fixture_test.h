// The object of CommitStep with the texts of the statements it sent.
#pragma once

#include <string>
#include <vector>

#include "database/ydb/commit_fixture_test.h"
#include "errors/yerror/yerror.h"

namespace ydbtest {

// With statements given, db_ is an object of a group named after the
// test, on which they have run; the recorder is cleared afterwards.
class CoreOps : public CommitStep {
 protected:
  explicit CoreOps(std::vector<std::string> statements = {}) : statements_(std::move(statements)) {}

  void SetUp() override {
    CommitStep::SetUp();
    if (statements_.empty()) return;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    db_ = Build(test->test_suite_name() + std::string("_") + test->name());
    for (const std::string& sql : statements_) MustExec(db_, sql);
    rec_->Clear();
  }
  // The texts of the writes sent since the last Clear.
  std::vector<std::string> Execs() const { return Texts("exec"); }
  std::vector<std::string> Queries() const { return Texts("query"); }
  // The arguments of the last write sent.
  ysql::Values LastExecArgs() const {
    ysql::Values args;
    for (const ysqltest::Call& c : rec_->Calls()) {
      if (c.kind == "exec") args = c.args;
    }
    return args;
  }
  static std::int64_t CodeOf(const rt::error& err) { return yerror::Code(err).Code(); }

  rt::Ptr<ydb::DB> db_;

 private:
  std::vector<std::string> statements_;
  std::vector<std::string> Texts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const ysqltest::Call& c : rec_->Calls()) {
      if (c.kind == kind && !c.sql.starts_with("PRAGMA")) out.push_back(c.sql);
    }
    return out;
  }
};

}  // namespace ydbtest
