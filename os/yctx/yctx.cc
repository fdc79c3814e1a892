#include "os/yctx/yctx.h"

#include "net/ytrace/ytrace.h"
#include "os/yenv/yenv.h"

namespace yctx {

rt::Context WithCtx(const rt::Context& ctx) {
  if (!ytrace::GetTraceID(ctx).empty()) return ctx;
  auto [span_ctx, span] = ytrace::NewSpan(ctx, "yctx.WithCtx");
  span.End();
  return span_ctx;
}

std::string CtxId(const rt::Context& ctx) { return ytrace::GetTraceID(ctx); }

const rt::Context& GetInitCtx() {
  static const rt::Context* ctx =
      new rt::Context(WithCtx(ytrace::GetTextMapPropagator()->Extract(rt::Background(), yenv::Map())));
  return *ctx;
}

}  // namespace yctx
