// The tracing layer the framework runs on, in the shape of OpenTelemetry's
// API and SDK, reduced to what the framework uses: span contexts carried by
// rt::Context, spans with attributes, events and status, tracers of a
// provider that samples parent-based (new traces always), an id source,
// and span processors. Nothing leaves the process here; the propagators
// (propagation.h) write span contexts into carriers.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/rt/context.h"
#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/slice.h"
#include "internal/tracing/tracing.h"
#include "os/ytime/std_time.h"

namespace ytrace {

inline constexpr std::uint8_t kFlagsSampled = 0x01;

// The identity of a span as it travels: ids, flags, the W3C trace state
// text, and whether it came from another process.
struct SpanContext {
  tracing::TraceID trace_id{};
  tracing::SpanID span_id{};
  std::uint8_t trace_flags = 0;
  std::string trace_state;
  bool remote = false;

  // Both ids are not all zeros.
  bool IsValid() const;
  bool IsSampled() const { return (trace_flags & kFlagsSampled) != 0; }
  friend bool operator==(const SpanContext&, const SpanContext&) = default;
};

// The span context the context carries; an invalid one when none.
SpanContext SpanContextFromContext(const rt::Context& ctx);
// A child of ctx carrying sc (its ids also as rt::SpanFromContext reads them).
rt::Context ContextWithSpanContext(const rt::Context& ctx, const SpanContext& sc);
// The same with sc marked as coming from another process.
rt::Context ContextWithRemoteSpanContext(const rt::Context& ctx, SpanContext sc);

// A text attribute.
struct Attribute {
  std::string key;
  std::string value;
  friend bool operator==(const Attribute&, const Attribute&) = default;
};

enum class SpanKind { Unspecified, Internal, Server, Client, Producer, Consumer };
enum class StatusCode { Unset, Error, Ok };

struct Event {
  std::string name;
  std::vector<Attribute> attributes;
  ytime::StdTime time;
};

class TracerProvider;

namespace detail {
struct SpanState;
}

// A handle to one span; copies share the span. A default-made Span records
// nothing and has an invalid span context.
class Span {
 public:
  Span() = default;

  void AddEvent(std::string_view name, std::vector<Attribute> attributes = {}) const;
  // Ends the span; later calls do nothing.
  void End() const;
  bool IsRecording() const;
  // An event "exception" with the error's type and text.
  void RecordError(const rt::error& err) const;
  void SetAttributes(const std::vector<Attribute>& attributes) const;
  void SetName(std::string_view name) const;
  void SetStatus(StatusCode code, std::string_view description = "") const;
  ytrace::SpanContext SpanContext() const;
  rt::Ptr<ytrace::TracerProvider> TracerProvider() const;

  // What a span processor reads.
  std::string Name() const;
  SpanKind Kind() const;
  ytrace::SpanContext Parent() const;
  std::vector<Attribute> Attributes() const;
  std::vector<Event> Events() const;
  StatusCode Status() const;
  bool Ended() const;
  // The name and version of the tracer that started the span.
  std::pair<std::string, std::string> Scope() const;

 private:
  friend class Tracer;
  explicit Span(std::shared_ptr<detail::SpanState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::SpanState> state_;
};

// Where a provider takes new ids from.
class IDSource {
 public:
  virtual ~IDSource() = default;
  virtual std::pair<tracing::TraceID, tracing::SpanID> NewIDs(const rt::Context& ctx) = 0;
  virtual tracing::SpanID NewSpanID(const rt::Context& ctx, const tracing::TraceID& trace_id) = 0;
};

// Told of every recording span when it starts and when it ends.
class SpanProcessor {
 public:
  virtual ~SpanProcessor() = default;
  virtual void OnStart(const rt::Context& parent, const Span& span) = 0;
  virtual void OnEnd(const Span& span) = 0;
  virtual rt::error ForceFlush(const rt::Context& ctx) = 0;
  virtual rt::error Shutdown(const rt::Context& ctx) = 0;
};

struct SpanStartOptions {
  SpanKind kind = SpanKind::Internal;
  std::vector<Attribute> attributes;
};

class Tracer {
 public:
  // A span under the span context of ctx (a new trace when it has none),
  // and ctx with the new span's context.
  std::pair<rt::Context, Span> Start(const rt::Context& ctx, std::string_view name,
                                     const SpanStartOptions& options = {}) const;

 private:
  friend class TracerProvider;
  Tracer(rt::Ptr<ytrace::TracerProvider> provider, std::string name, std::string version)
      : provider_(std::move(provider)), name_(std::move(name)), version_(std::move(version)) {}
  rt::Ptr<ytrace::TracerProvider> provider_;
  std::string name_;
  std::string version_;
};

class TracerProvider : public std::enable_shared_from_this<TracerProvider> {
 public:
  static rt::Ptr<TracerProvider> New(std::shared_ptr<IDSource> ids);

  ytrace::Tracer Tracer(std::string_view name, std::string_view version = "");
  void RegisterSpanProcessor(std::shared_ptr<SpanProcessor> processor);
  void UnregisterSpanProcessor(const std::shared_ptr<SpanProcessor>& processor);
  rt::error ForceFlush(const rt::Context& ctx);
  // Shuts the processors down; tracers then start spans that record nothing.
  rt::error Shutdown(const rt::Context& ctx);

 private:
  friend class ytrace::Tracer;
  friend class Span;
  explicit TracerProvider(std::shared_ptr<IDSource> ids) : ids_(std::move(ids)) {}
  std::vector<std::shared_ptr<SpanProcessor>> Processors() const;
  bool IsShutDown() const;

  std::shared_ptr<IDSource> ids_;
  mutable std::mutex mu_;
  std::vector<std::shared_ptr<SpanProcessor>> processors_;
  bool shut_down_ = false;
};

// The process-wide provider; the framework's own until another is set.
rt::Ptr<TracerProvider> GetTracerProvider();
void SetTracerProvider(rt::Ptr<TracerProvider> provider);

}  // namespace ytrace
