// The framework's tracing: a tracer provider whose ids come from
// internal/tracing, the W3C Trace Context and Baggage propagators,
// installed when the package is first used; trace ids as text; spans
// under the global provider; the host's labels for spans.
//
//   auto [ctx2, span] = ytrace::NewSpan(ctx, "load config");
//   ytrace::GetTraceID(ctx2);   // 32 lower-case hexadecimal digits
//   span.End();
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/ytrace/propagation.h"
#include "net/ytrace/trace.h"

namespace ytrace {

// The ids of the framework's provider: internal/tracing's trace and span
// ids; a child span's id ignores its trace id.
class IDGenerator final : public IDSource {
 public:
  std::pair<tracing::TraceID, tracing::SpanID> NewIDs(const rt::Context& ctx) override;
  tracing::SpanID NewSpanID(const rt::Context& ctx, const tracing::TraceID& trace_id) override;
};

// The trace id of the context's span as 32 lower-case hexadecimal digits,
// the bytes in order; empty text without a span or for an all-zero id.
std::string GetTraceID(const rt::Context& ctx);

// A tracer of the global provider under name.
Tracer NewTracer(std::string_view name = "");
// A span started by the tracer of NewTracer() without a name.
std::pair<rt::Context, Span> NewSpan(const rt::Context& ctx, std::string_view name,
                                     const SpanStartOptions& options = {});

// "hostname" and "host.name" with the host name, "ip.intranet" with the
// intranet addresses joined with ",", in that order.
std::vector<Attribute> CommonLabels();

// Whether the global provider is still the framework's own.
bool IsUsingDefaultProvider();
// Installs W3C Trace Context and Baggage, in this order, as the global
// propagator when the global one names no fields.
void CheckSetDefaultTextMapPropagator();

// The option yx.ytrace.tracing.internal (default on): "", "0", "false",
// "off" and "no" in any case turn it off.
bool IsTracingInternal();
// The option yx.ytrace.max.content.log.size when it is an integer above 0,
// else 524288: the most content tracing records may carry.
std::int64_t MaxContentLogSize();

}  // namespace ytrace
