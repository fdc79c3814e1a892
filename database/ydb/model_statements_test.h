// The statements of a kind the recording adapter saw, without the
// catalogue reads of the test drivers.
#pragma once

#include <string>
#include <vector>

#include "database/ysql/ysqltest/ysqltest.h"

namespace ydbtest {

inline std::vector<std::string> SentStatements(const ysqltest::Recorder& rec, const std::string& kind) {
  std::vector<std::string> out;
  for (const ysqltest::Call& call : rec.Calls()) {
    const bool catalogue = call.sql.starts_with("PRAGMA ") || call.sql.find("pragma_table_info") != std::string::npos;
    if (call.kind == kind && !catalogue) out.push_back(call.sql);
  }
  return out;
}

}  // namespace ydbtest
