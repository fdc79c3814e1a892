// The start context and the text type of framework context keys.
//
//   rt::Context ctx = yctx::GetInitCtx();  // carries the inherited or a new trace
//   yctx::CtxId(ctx);                      // its trace id as text
#pragma once

#include <string>

#include "internal/rt/context.h"
#include "internal/rt/scalar.h"
#include "internal/rt/typeof.h"

namespace yctx {

// The type of keys under which the framework puts values into contexts.
struct StrKey : rt::Named<std::string> {
  YX_NAMED_TYPE("StrKey", "github.com/yondo/yx/os/yctx");
};

// ctx itself when it carries a trace id; else the context of a span
// "yctx.WithCtx" that was started under ctx and ended at once.
rt::Context WithCtx(const rt::Context& ctx);

// The trace id of ctx as text; empty when it has none.
std::string CtxId(const rt::Context& ctx);

// The context the program runs in: the trace carried by the process
// environment ("traceparent", "tracestate", "baggage"), else a new trace.
// Made once, on first use.
const rt::Context& GetInitCtx();

}  // namespace yctx
