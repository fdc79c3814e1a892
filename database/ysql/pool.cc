/*
 * Runs statements, queries, transactions and pings on connections leased from a shared PoolState.
 * Each such call gives detail::WithRetry a lambda that receives a lease and makes one driver call
 * on it. Limits, counts and the connections themselves live in the state, which leases and
 * prepared statements share, so it can outlive the Pool.
 */
#include "database/ysql/pool.h"

#include <chrono>

#include "database/ysql/conn_ops.h"
#include "database/ysql/errors.h"
#include "internal/rt/format.h"

namespace ysql {

rt::Result<std::shared_ptr<Pool>> Pool::Open(const std::string& driverName, const std::string& source) {
  std::shared_ptr<Driver> driver = LookupDriver(driverName);
  if (!driver) return {nullptr, rt::NewError(rt::Sprintf("sql: unknown driver %q", driverName))};
  auto [connector, err] = driver->OpenConnector(source);
  if (err) return {nullptr, err};
  // The state must be owned by a shared_ptr, since it calls shared_from_this for each lease.
  return {std::make_shared<Pool>(std::make_shared<detail::PoolState>(std::move(connector))), nullptr};
}

// An explicit Close before this is fine, as the second one returns at once. Connections still
// leased are closed when they are released.
Pool::~Pool() { (void)Close(); }

void Pool::SetMaxIdleConns(rt::Int n) { state_->SetMaxIdle(n); }
void Pool::SetMaxOpenConns(rt::Int n) { state_->SetMaxOpen(n); }
void Pool::SetConnMaxLifetime(ytime::Duration d) {
  state_->SetLifetime(std::chrono::duration_cast<detail::Steady::duration>(std::chrono::nanoseconds(d.v)));
}

rt::Result<Result> Pool::ExecContext(const rt::Context& ctx, const std::string& sql, const rt::AnyList& args) {
  // Converted before a connection is taken, so bad arguments use no room in the pool.
  rt::Result<Values> converted = ToValues(args);
  if (converted.err) return {{}, converted.err};
  const Values& values = converted.value;
  auto [r, err] = detail::WithRetry(*state_, ctx, [&](const detail::LeasePtr& lease) {
    return detail::Guarded(ctx, *lease, [&](DriverConn& c) { return c.Exec(sql, values); });
  });
  return {Result(std::move(r)), err};
}

rt::Result<rt::Ptr<Rows>> Pool::QueryContext(const rt::Context& ctx, const std::string& sql,
                                             const rt::AnyList& args) {
  rt::Result<Values> converted = ToValues(args);
  if (converted.err) return {nullptr, converted.err};
  const Values& values = converted.value;
  return detail::WithRetry(*state_, ctx, [&](const detail::LeasePtr& lease) {
    // Passes the lease pointer rather than the lease itself, because open rows keep their
    // connection after this call returns.
    return detail::GuardedQuery(ctx, lease, [&](DriverConn& c) { return c.Query(sql, values); });
  });
}

rt::Ptr<Row> Pool::QueryRowContext(const rt::Context& ctx, const std::string& sql, const rt::AnyList& args) {
  auto [rows, err] = QueryContext(ctx, sql, args);
  // The error travels inside the Row, as this call has no other way to return it.
  return rt::New<Row>(std::move(rows), std::move(err));
}

rt::Result<rt::Ptr<Stmt>> Pool::PrepareContext(const rt::Context& ctx, const std::string& sql) {
  auto shared = std::make_shared<detail::StmtShared>();
  shared->sql = sql;
  // Prepared once now, so that a statement the database refuses fails here.
  rt::error err = detail::WithRetry(*state_, ctx, [&](const detail::LeasePtr& lease) {
    auto [made, perr] = detail::Guarded(ctx, *lease, [&](DriverConn& c) { return c.Prepare(sql); });
    // The connection keeps only a weak reference, so shared must also go to the Stmt below to stay
    // alive. Only this connection has the prepared form so far.
    if (!perr) lease->pool_conn().stmts.emplace_back(shared, std::move(made));
    return perr;
  });
  if (err) return {nullptr, err};
  return {rt::New<Stmt>(state_, std::move(shared)), nullptr};
}

rt::Result<rt::Ptr<Tx>> Pool::BeginTx(const rt::Context& ctx) {
  // The return type is spelled out because both returns are brace lists, from which it cannot be
  // deduced.
  return detail::WithRetry(*state_, ctx, [&](const detail::LeasePtr& lease) -> rt::Result<rt::Ptr<Tx>> {
    rt::error err = detail::Guarded(ctx, *lease, [](DriverConn& c) { return c.Begin(); });
    if (err) return {nullptr, err};
    return {rt::New<Tx>(lease), nullptr};
  });
}

rt::error Pool::PingContext(const rt::Context& ctx) {
  return detail::WithRetry(*state_, ctx, [&](const detail::LeasePtr& lease) {
    return detail::Guarded(ctx, *lease, [](DriverConn& c) { return c.Ping(); });
  });
}

rt::error Pool::Close() { return state_->Close(); }

PoolStats Pool::Stats() const { return state_->Stats(); }

}  // namespace ysql
