// The object of CommitStep with the texts of the statements it sent.
#pragma once

#include <string>
#include <vector>

#include "database/ydb/commit_fixture_test.h"
#include "errors/yerror/yerror.h"

namespace ydbtest {

class CoreOps : public CommitStep {
 protected:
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
