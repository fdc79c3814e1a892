// A recording adapter for tests: registered under any wire name, it keeps
// every statement text and its arguments as the connection layer sends
// them, in order, and either passes them on to a real adapter (SQLite by
// default) or answers from a script.
//
//   auto rec = ysqltest::Recorder::Register("rec");               // over "sqlite"
//   auto [pool, err] = ysql::Pool::Open("rec", dir + "/a.db");
//   ... pool->ExecContext(ctx, "INSERT INTO t VALUES(?)", {1}) ...
//   rec->Calls();  // {{"exec", "INSERT INTO t VALUES(?)", {std::int64_t(1)}}}
//
//   auto fake = ysqltest::Recorder::RegisterScripted("clickhouse");
//   fake->Push(ysqltest::ScriptRows{{{"name", "String", rt::TypeOf<std::string>()}}, {{std::string("t1")}}});
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "database/ysql/driver.h"

namespace ysqltest {

// One operation as the layer sent it: kind is "exec", "query", "prepare",
// "begin", "commit" or "rollback"; sql is empty for the last three.
struct Call {
  std::string kind;
  std::string sql;
  ysql::Values args;
  friend bool operator==(const Call&, const Call&) = default;
};

// The answer to a query: its columns and rows.
struct ScriptRows {
  std::vector<ysql::ColumnInfo> columns;
  std::vector<ysql::Values> rows;
};
// The answer to an exec.
struct ScriptResult {
  rt::Result<std::int64_t> rows_affected;
  rt::Result<std::int64_t> last_insert_id;
};
// An answer of the script: rows, a write result or an error.
using Answer = std::variant<ScriptRows, ScriptResult, rt::error>;

class Recorder {
 public:
  // Registers under wireName a recorder that passes everything on to the
  // adapter registered under target.
  static std::shared_ptr<Recorder> Register(const std::string& wireName, const std::string& target = "sqlite");
  // Registers under wireName a recorder that answers each exec and query
  // with the next answer pushed (an empty result or no rows when none is
  // left) and lets begin, commit, rollback and prepare succeed.
  static std::shared_ptr<Recorder> RegisterScripted(const std::string& wireName);

  void Push(Answer answer);
  std::vector<Call> Calls() const;
  void Clear();

  // Used by the adapter.
  void Record(Call call);
  // The next answer of the script, or none.
  std::optional<Answer> Next();

 private:
  mutable std::mutex mu_;
  std::vector<Call> calls_;
  std::deque<Answer> script_;
};

}  // namespace ysqltest
