// The client-side "transaction" of the ClickHouse adapter, which has no
// transactions: between Begin and Commit every INSERT ... VALUES statement
// gives its rows to the batch, and Commit sends each run of rows of one
// statement head as one INSERT. Rollback discards them.
//
//   ysql::ClickhouseBatch b;
//   b.Add("INSERT INTO t(a) VALUES (1)");
//   b.Add("INSERT INTO t(a) VALUES (2)");
//   b.Statements();  // {"INSERT INTO t(a) VALUES (1),(2)"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ysql {

class ClickhouseBatch {
 public:
  // Keeps the rows of an INSERT ... VALUES statement and gives true; any
  // other statement is left to run at once (false).
  bool Add(std::string_view sql);
  std::vector<std::string> Statements() const;
  void Clear() { parts_.clear(); }

 private:
  struct Part {
    std::string head;  // up to and with VALUES
    std::string rows;  // "(...),(...)"
  };
  std::vector<Part> parts_;
};

}  // namespace ysql
