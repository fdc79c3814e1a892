// The connection source a statement runs on: a node's pool, or an open
// transaction.
//
//   auto [link, err] = db->GetCore()->MasterLink();
//   auto [rows, qerr] = link->QueryContext(ctx, "SELECT 1", {});
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "database/ysql/result.h"
#include "internal/rt/any.h"
#include "internal/rt/context.h"
#include "internal/rt/ptr.h"

namespace ysql {
class Pool;
class Rows;
class Stmt;
class Tx;
}  // namespace ysql

namespace ydb {

class Link {
 public:
  virtual ~Link() = default;
  virtual rt::Result<ysql::Result> ExecContext(const rt::Context& ctx, const std::string& sql,
                                               const rt::AnyList& args) = 0;
  virtual bool IsOnMaster() const = 0;
  virtual bool IsTransaction() const = 0;
  virtual rt::Result<rt::Ptr<ysql::Stmt>> PrepareContext(const rt::Context& ctx, const std::string& sql) = 0;
  virtual rt::Result<rt::Ptr<ysql::Rows>> QueryContext(const rt::Context& ctx, const std::string& sql,
                                                       const rt::AnyList& args) = 0;
};
using LinkPtr = rt::Ptr<Link>;

// A node's pool.
class dbLink final : public Link {
 public:
  dbLink(std::shared_ptr<ysql::Pool> pool, bool isOnMaster) : pool_(std::move(pool)), isOnMaster_(isOnMaster) {}
  rt::Result<ysql::Result> ExecContext(const rt::Context& ctx, const std::string& sql,
                                       const rt::AnyList& args) override;
  bool IsOnMaster() const override { return isOnMaster_; }
  bool IsTransaction() const override { return false; }
  rt::Result<rt::Ptr<ysql::Stmt>> PrepareContext(const rt::Context& ctx, const std::string& sql) override;
  rt::Result<rt::Ptr<ysql::Rows>> QueryContext(const rt::Context& ctx, const std::string& sql,
                                               const rt::AnyList& args) override;

 private:
  std::shared_ptr<ysql::Pool> pool_;
  bool isOnMaster_;
};

// An open transaction; always on the master.
class txLink final : public Link {
 public:
  explicit txLink(rt::Ptr<ysql::Tx> tx) : tx_(std::move(tx)) {}
  rt::Result<ysql::Result> ExecContext(const rt::Context& ctx, const std::string& sql,
                                       const rt::AnyList& args) override;
  bool IsOnMaster() const override { return true; }
  bool IsTransaction() const override { return true; }
  rt::Result<rt::Ptr<ysql::Stmt>> PrepareContext(const rt::Context& ctx, const std::string& sql) override;
  rt::Result<rt::Ptr<ysql::Rows>> QueryContext(const rt::Context& ctx, const std::string& sql,
                                               const rt::AnyList& args) override;

 private:
  rt::Ptr<ysql::Tx> tx_;
};

}  // namespace ydb
