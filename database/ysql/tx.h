// A transaction: its connection stays pinned until Commit or Rollback.
// A finished transaction answers ErrTxDone(); one destroyed unfinished
// rolls back and gives its connection back.
#pragma once

#include <memory>
#include <string>

#include "database/ysql/result.h"
#include "database/ysql/rows.h"
#include "database/ysql/stmt.h"
#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/ptr.h"

namespace ysql {

namespace detail {
struct TxState;
class Lease;
}  // namespace detail

class Tx {
 public:
  explicit Tx(std::shared_ptr<detail::Lease> lease);
  Tx(const Tx&) = delete;
  Tx& operator=(const Tx&) = delete;
  ~Tx();

  rt::Result<Result> ExecContext(const rt::Context& ctx, const std::string& sql, const rt::AnyList& args = {});
  rt::Result<rt::Ptr<Rows>> QueryContext(const rt::Context& ctx, const std::string& sql,
                                         const rt::AnyList& args = {});
  rt::Ptr<Row> QueryRowContext(const rt::Context& ctx, const std::string& sql, const rt::AnyList& args = {});
  rt::Result<rt::Ptr<Stmt>> PrepareContext(const rt::Context& ctx, const std::string& sql);
  rt::error Commit();
  rt::error Rollback();

 private:
  rt::error Finish(bool commit);
  std::shared_ptr<detail::TxState> state_;
};

}  // namespace ysql
