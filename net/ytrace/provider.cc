/*
 * Keeps a provider's span processors and starts the spans that report to them. A tracer holds its
 * provider and asks it, in Start, for the shutdown flag, the ids and the processors. One mutex
 * guards the processor list and the flag; processors are called from a copied or swapped-out list
 * with that mutex released, so they may call back into the provider.
 */
#include "net/ytrace/span_state.h"

namespace ytrace {

rt::Ptr<TracerProvider> TracerProvider::New(std::shared_ptr<IDSource> ids) {
  // The constructor is private, which rules out std::make_shared; a shared_ptr must own the object
  // for shared_from_this in Tracer to work.
  return rt::Ptr<TracerProvider>(std::shared_ptr<TracerProvider>(new TracerProvider(std::move(ids))));
}

ytrace::Tracer TracerProvider::Tracer(std::string_view name, std::string_view version) {
  return ytrace::Tracer(rt::Ptr<TracerProvider>(shared_from_this()), std::string(name), std::string(version));
}

void TracerProvider::RegisterSpanProcessor(std::shared_ptr<SpanProcessor> processor) {
  std::lock_guard lock(mu_);
  if (!shut_down_) processors_.push_back(std::move(processor));
}

void TracerProvider::UnregisterSpanProcessor(const std::shared_ptr<SpanProcessor>& processor) {
  std::lock_guard lock(mu_);
  std::erase(processors_, processor);
}

rt::error TracerProvider::ForceFlush(const rt::Context& ctx) {
  for (const auto& p : Processors()) {
    // The first error ends the loop, so processors after it are not flushed; Shutdown, in
    // contrast, goes through all of them.
    if (rt::error err = p->ForceFlush(ctx)) return err;
  }
  return nullptr;
}

rt::error TracerProvider::Shutdown(const rt::Context& ctx) {
  std::vector<std::shared_ptr<SpanProcessor>> processors;
  {
    std::lock_guard lock(mu_);
    if (shut_down_) return nullptr;
    shut_down_ = true;
    // With the list emptied here, spans still open at shutdown later end without an OnEnd call.
    processors.swap(processors_);
  }
  rt::error first;
  for (const auto& p : processors) {
    if (rt::error err = p->Shutdown(ctx); err && !first) first = err;
  }
  return first;
}

std::vector<std::shared_ptr<SpanProcessor>> TracerProvider::Processors() const {
  std::lock_guard lock(mu_);
  return processors_;
}

bool TracerProvider::IsShutDown() const {
  std::lock_guard lock(mu_);
  return shut_down_;
}

std::pair<rt::Context, Span> Tracer::Start(const rt::Context& ctx, std::string_view name,
                                           const SpanStartOptions& options) const {
  auto state = std::make_shared<detail::SpanState>();
  state->parent = SpanContextFromContext(ctx);
  state->provider = provider_;
  if (provider_->IsShutDown()) {
    // A span that records nothing and goes on with the parent's context.
    state->context = state->parent;
    return {ctx, Span(std::move(state))};
  }
  SpanContext& sc = state->context;
  if (state->parent.IsValid()) {
    sc.trace_id = state->parent.trace_id;
    sc.span_id = provider_->ids_->NewSpanID(ctx, sc.trace_id);
    sc.trace_state = state->parent.trace_state;
    // The parent's decision is inherited and other flag bits are dropped: 0x03 gives 0x01, while
    // 0x00 gives a child that gets ids but does not record.
    sc.trace_flags = state->parent.trace_flags & kFlagsSampled;
  } else {
    std::tie(sc.trace_id, sc.span_id) = provider_->ids_->NewIDs(ctx);
    sc.trace_flags = kFlagsSampled;
  }
  state->recording = sc.IsSampled();
  state->name = std::string(name);
  state->kind = options.kind == SpanKind::Unspecified ? SpanKind::Internal : options.kind;
  state->start = ytime::StdTime::Now();
  state->scope_name = name_;
  state->scope_version = version_;
  Span span(std::move(state));
  span.SetAttributes(options.attributes);
  rt::Context out = ContextWithSpanContext(ctx, span.SpanContext());
  if (span.IsRecording()) {
    // The attributes are already set by now, and the processors get the caller's ctx, not out.
    for (const auto& p : provider_->Processors()) p->OnStart(ctx, span);
  }
  return {out, span};
}

}  // namespace ytrace
