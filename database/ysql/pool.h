// A pool of connections to one database, opened by adapter name and
// source. Opening reads the source only; connections are made when a call
// needs one.
#pragma once

#include <memory>
#include <string>

#include "database/ysql/pool_stats.h"
#include "database/ysql/result.h"
#include "database/ysql/rows.h"
#include "database/ysql/stmt.h"
#include "database/ysql/tx.h"
#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/ptr.h"
#include "os/ytime/std_time.h"

namespace ysql {

namespace detail {
class PoolState;
}

class Pool {
 public:
  // An unknown adapter name or a source the adapter refuses is an error
  // here, and nothing is connected.
  static rt::Result<std::shared_ptr<Pool>> Open(const std::string& driverName, const std::string& source);

  explicit Pool(std::shared_ptr<detail::PoolState> state) : state_(std::move(state)) {}
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool();

  // Idle connections kept (0 or less keeps none; never more than the open
  // limit); the default is kDefaultMaxIdleConns.
  void SetMaxIdleConns(rt::Int n);
  // Connections open at once; 0 or less is no limit, the default.
  void SetMaxOpenConns(rt::Int n);
  // Connections older than d are closed instead of used or kept; 0 or
  // less is no limit, the default.
  void SetConnMaxLifetime(ytime::Duration d);

  rt::Result<Result> ExecContext(const rt::Context& ctx, const std::string& sql, const rt::AnyList& args = {});
  rt::Result<rt::Ptr<Rows>> QueryContext(const rt::Context& ctx, const std::string& sql,
                                         const rt::AnyList& args = {});
  rt::Ptr<Row> QueryRowContext(const rt::Context& ctx, const std::string& sql, const rt::AnyList& args = {});
  rt::Result<rt::Ptr<Stmt>> PrepareContext(const rt::Context& ctx, const std::string& sql);
  // Begins a transaction with the default options.
  rt::Result<rt::Ptr<Tx>> BeginTx(const rt::Context& ctx);
  rt::error PingContext(const rt::Context& ctx);
  // Closes the idle connections and refuses new calls; connections in use
  // close when given back.
  rt::error Close();
  PoolStats Stats() const;

 private:
  std::shared_ptr<detail::PoolState> state_;
};

}  // namespace ysql
