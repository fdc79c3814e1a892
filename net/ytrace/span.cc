/*
 * Implements the span handle over a shared, mutex-guarded state. Writers first ask IsRecording, so
 * they do nothing on a default-made, unsampled or ended span, then lock and change the state; the
 * getters at the end copy values out through Read. IsRecording takes the same non-recursive mutex,
 * so it has to be called before the lock, not under it.
 */
#include "net/ytrace/span_state.h"

namespace ytrace {

void Span::AddEvent(std::string_view name, std::vector<Attribute> attributes) const {
  if (!IsRecording()) return;
  std::lock_guard lock(state_->mu);
  state_->events.push_back({std::string(name), std::move(attributes), ytime::StdTime::Now()});
}

void Span::End() const {
  if (!IsRecording()) return;
  {
    std::lock_guard lock(state_->mu);
    // Checked again under the lock, so that of two End calls racing past IsRecording one alone
    // goes on to notify the processors.
    if (state_->ended) return;
    state_->ended = true;
    state_->end = ytime::StdTime::Now();
  }
  // The lock is released by now because processors read the span through getters that take it.
  for (const auto& p : state_->provider->Processors()) p->OnEnd(*this);
}

bool Span::IsRecording() const {
  if (!state_ || !state_->recording) return false;
  std::lock_guard lock(state_->mu);
  return !state_->ended;
}

void Span::RecordError(const rt::error& err) const {
  if (!err) return;
  AddEvent("exception", {{"exception.type", rt::Sprintf("%T", err)}, {"exception.message", err->Error()}});
}

void Span::SetAttributes(const std::vector<Attribute>& attributes) const {
  if (!IsRecording()) return;
  std::lock_guard lock(state_->mu);
  for (const Attribute& a : attributes) {
    // A known key keeps its place and takes the new value: a=1, b=2, then a=3 leaves a=3, b=2.
    auto it = std::find_if(state_->attributes.begin(), state_->attributes.end(),
                           [&a](const Attribute& have) { return have.key == a.key; });
    if (it == state_->attributes.end()) {
      state_->attributes.push_back(a);
    } else {
      it->value = a.value;
    }
  }
}

void Span::SetName(std::string_view name) const {
  if (!IsRecording()) return;
  std::lock_guard lock(state_->mu);
  state_->name = std::string(name);
}

void Span::SetStatus(StatusCode code, std::string_view description) const {
  if (!IsRecording()) return;
  std::lock_guard lock(state_->mu);
  // Ok is final; an error keeps its description, other codes have none.
  if (state_->status == StatusCode::Ok) return;
  // Anything but Ok can still be replaced: Error with a text followed by Unset leaves Unset and no
  // text.
  state_->status = code;
  state_->status_description = code == StatusCode::Error ? std::string(description) : "";
}

ytrace::SpanContext Span::SpanContext() const { return state_ ? state_->context : ytrace::SpanContext(); }

rt::Ptr<ytrace::TracerProvider> Span::TracerProvider() const {
  return state_ ? state_->provider : GetTracerProvider();
}

// Runs f under the lock and returns its result by value, so the callers hold copies after the
// unlock. Without a state the result is value-initialised, which makes Kind Unspecified and Status
// Unset.
template <class F>
auto Read(const std::shared_ptr<detail::SpanState>& s, F f) -> decltype(f(*s)) {
  if (!s) return {};
  std::lock_guard lock(s->mu);
  return f(*s);
}

std::string Span::Name() const {
  return Read(state_, [](const detail::SpanState& s) { return s.name; });
}
SpanKind Span::Kind() const {
  return Read(state_, [](const detail::SpanState& s) { return s.kind; });
}
ytrace::SpanContext Span::Parent() const {
  return Read(state_, [](const detail::SpanState& s) { return s.parent; });
}
std::vector<Attribute> Span::Attributes() const {
  return Read(state_, [](const detail::SpanState& s) { return s.attributes; });
}
std::vector<Event> Span::Events() const {
  return Read(state_, [](const detail::SpanState& s) { return s.events; });
}
StatusCode Span::Status() const {
  return Read(state_, [](const detail::SpanState& s) { return s.status; });
}
bool Span::Ended() const {
  return Read(state_, [](const detail::SpanState& s) { return s.ended; });
}
std::pair<std::string, std::string> Span::Scope() const {
  return Read(state_, [](const detail::SpanState& s) { return std::pair(s.scope_name, s.scope_version); });
}

}  // namespace ytrace
