// Binding an object to a context and the per-statement deadlines.
#include "database/ydb/db.h"
#include "database/ydb/helpers.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"

namespace ydb {
namespace detail {
rt::Ptr<Driver> FindDriver(std::string_view type_name);
}  // namespace detail

rt::Context Core::GetCtx() { return InjectInternalCtxData(ctx_); }

rt::Ptr<DB> Core::Ctx(const rt::Context& ctx) {
  Core core(*this);
  // The copy's own context is replaced below; an old binding must not
  // stand in for the new one.
  core.ctx_ = rt::Context();
  const ConfigNode node = db_->GetConfig();
  const rt::Ptr<Driver> driver = detail::FindDriver(node.Type);
  if (!driver) {
    rt::Throw(yerror::NewCodef(ycode::CodeInvalidConfiguration, "cannot find database driver for type \"%s\"",
                               node.Type));
  }
  auto [made, err] = driver->New(core, node);
  if (err) rt::Throw(err);
  Core* bound = made->GetCore();
  bound->db_ = made.get();
  // The context refers to the object without owning it: the object owns
  // its context, and an owning reference would keep both alive for ever.
  const rt::Ptr<DB> self(std::shared_ptr<DB>(std::shared_ptr<DB>(), made.get()));
  bound->ctx_ = InjectInternalCtxData(WithDB(ctx, self));
  return made;
}

std::pair<rt::Context, rt::CancelFunc> Core::GetCtxTimeout(const rt::Context& ctx, rt::Int timeoutType) {
  const ConfigNode node = db_->GetConfig();
  ytime::Duration timeout{};
  switch (timeoutType.v) {
    case ctxTimeoutTypeExec:
      timeout = node.ExecTimeout;
      break;
    case ctxTimeoutTypeQuery:
      timeout = node.QueryTimeout;
      break;
    case ctxTimeoutTypePrepare:
      timeout = node.PrepareTimeout;
      break;
    default:
      rt::Throw(yerror::NewCodef(ycode::CodeInvalidParameter, "invalid context timeout type: %d", timeoutType));
  }
  if (timeout.v > 0) return rt::WithTimeout(ctx, timeout);
  return {ctx, [] {}};
}

}  // namespace ydb
