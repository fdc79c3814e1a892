// What a database adapter gives the connection layer. An adapter parses a
// source into a Connector without any I/O; the Connector makes connections;
// a connection runs one operation at a time, except Cancel, which any
// thread may call while an operation runs.
//
//   class MyDriver : public ysql::Driver {
//     rt::Result<std::shared_ptr<ysql::Connector>> OpenConnector(const std::string& source) override;
//   };
//   ysql::Register("mydb", std::make_shared<MyDriver>());
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/ysql/value.h"
#include "internal/rt/error.h"
#include "internal/rt/type.h"

namespace ysql {

// One result column as the adapter describes it.
struct ColumnInfo {
  std::string name;
  // The database's name of the column's type ("INTEGER", "VARCHAR(20)");
  // empty when the database has none (an expression).
  std::string database_type;
  // The program type the column's values scan into.
  const rt::Type* scan_type = nullptr;
  bool nullable = false;
  bool nullable_known = false;
};

// The outcome of a write: each count with its own error.
struct ExecResult {
  rt::Result<std::int64_t> rows_affected;
  rt::Result<std::int64_t> last_insert_id;
};

// The rows of one query, read forward once.
class DriverRows {
 public:
  virtual ~DriverRows() = default;
  virtual const std::vector<ColumnInfo>& Columns() const = 0;
  // Reads the next row into row (one value per column): true with a row,
  // false at the end, or the error that ended the reading.
  virtual rt::Result<bool> Next(Values& row) = 0;
  virtual rt::error Close() = 0;
};

// A statement prepared on one connection; it is used only while that
// connection is. Rows it gives may outlive it (not the connection).
class DriverStmt {
 public:
  virtual ~DriverStmt() = default;
  virtual rt::Result<ExecResult> Exec(const Values& args) = 0;
  virtual rt::Result<std::unique_ptr<DriverRows>> Query(const Values& args) = 0;
  virtual rt::error Close() = 0;
};

// A connection. A new operation may start while rows of an earlier one
// are still open on it (a transaction reading two results at once).
class DriverConn {
 public:
  virtual ~DriverConn() = default;
  virtual rt::Result<ExecResult> Exec(const std::string& sql, const Values& args) = 0;
  virtual rt::Result<std::unique_ptr<DriverRows>> Query(const std::string& sql, const Values& args) = 0;
  virtual rt::Result<std::unique_ptr<DriverStmt>> Prepare(const std::string& sql) = 0;
  virtual rt::error Begin() = 0;
  virtual rt::error Commit() = 0;
  virtual rt::error Rollback() = 0;
  virtual rt::error Ping() = 0;
  // False once the connection cannot serve another operation; the pool
  // then closes it instead of keeping it.
  virtual bool Usable() const = 0;
  // Asks the running operation to stop soon; safe from any thread, and a
  // no-op when nothing runs.
  virtual void Cancel() = 0;
};

class Connector {
 public:
  virtual ~Connector() = default;
  virtual rt::Result<std::unique_ptr<DriverConn>> Connect() = 0;
};

class Driver {
 public:
  virtual ~Driver() = default;
  // Reads the source; a source the adapter cannot use is an error here,
  // before any connection is made.
  virtual rt::Result<std::shared_ptr<Connector>> OpenConnector(const std::string& source) = 0;
};

// Makes driver the one used for wireName, replacing an earlier one.
void Register(const std::string& wireName, std::shared_ptr<Driver> driver);
// The driver registered for wireName, or null. "sqlite" is always there
// unless replaced.
std::shared_ptr<Driver> LookupDriver(const std::string& wireName);

}  // namespace ysql
