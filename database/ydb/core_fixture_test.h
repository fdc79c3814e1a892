// The object of CommitStep with the texts of the statements it sent.
#pragma once

#include <string>
#include <vector>

#include "database/ydb/commit_fixture_test.h"
#include "errors/yerror/yerror.h"

namespace ydbtest {

class CoreOps : public CommitStep {
 protected:
  // An object of a group named after the test, with the tables made by
  // the statements and the recorder cleared.
  rt::Ptr<ydb::DB> BuildWith(const std::vector<std::string>& statements) {
    rt::Ptr<ydb::DB> db = Build(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                                std::string("_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    for (const std::string& sql : statements) MustExec(db, sql);
    rec_->Clear();
    return db;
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

 private:
  std::vector<std::string> Texts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const ysqltest::Call& c : rec_->Calls()) {
      if (c.kind == kind && !c.sql.starts_with("PRAGMA")) out.push_back(c.sql);
    }
    return out;
  }
};

}  // namespace ydbtest
