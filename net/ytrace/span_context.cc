// A span context lives in a context as the runtime's span ids (which the
// logs read) plus, when they differ from a local sampled span's, its flags,
// trace state and origin, kept with the span id they belong to.
#include <algorithm>

#include "internal/rt/record.h"
#include "internal/rt/typeof.h"
#include "net/ytrace/trace.h"

namespace ytrace {
namespace {

struct spanDetailKey : rt::Named<rt::Int> {
  YX_NAMED_TYPE("spanDetailKey", "github.com/yondo/yx/net/ytrace");
};

struct spanDetail {
  YX_RECORD(spanDetail, "github.com/yondo/yx/net/ytrace");
  YX_FIELD(SpanID, "", std::array<std::uint8_t, 8>);
  YX_FIELD(Flags, "", std::uint8_t) = 0;
  YX_FIELD(State, "", std::string);
  YX_FIELD(Remote, "", bool) = false;
};

template <std::size_t N>
bool AllZero(const std::array<std::uint8_t, N>& a) {
  return std::all_of(a.begin(), a.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

bool SpanContext::IsValid() const { return !AllZero(trace_id) && !AllZero(span_id); }

SpanContext SpanContextFromContext(const rt::Context& ctx) {
  SpanContext sc;
  const std::optional<rt::SpanContext> ids = rt::SpanFromContext(ctx);
  if (!ids) return sc;
  sc.trace_id = ids->trace_id;
  sc.span_id = ids->span_id;
  sc.trace_flags = kFlagsSampled;
  const rt::Any v = ctx.Value(spanDetailKey(0));
  if (const spanDetail* d = v.As<spanDetail>(); d != nullptr && d->SpanID == sc.span_id) {
    sc.trace_flags = d->Flags;
    sc.trace_state = d->State;
    sc.remote = d->Remote;
  }
  return sc;
}

rt::Context ContextWithSpanContext(const rt::Context& ctx, const SpanContext& sc) {
  rt::Context out = rt::ContextWithSpan(ctx, rt::SpanContext{sc.trace_id, sc.span_id});
  if (sc.trace_flags == kFlagsSampled && sc.trace_state.empty() && !sc.remote) return out;
  spanDetail d{};
  d.SpanID = sc.span_id;
  d.Flags = sc.trace_flags;
  d.State = sc.trace_state;
  d.Remote = sc.remote;
  return rt::WithValue(out, spanDetailKey(0), d);
}

rt::Context ContextWithRemoteSpanContext(const rt::Context& ctx, SpanContext sc) {
  sc.remote = true;
  return ContextWithSpanContext(ctx, sc);
}

}  // namespace ytrace
