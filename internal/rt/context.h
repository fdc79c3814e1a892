// Go's context: an immutable chain of values with typed keys, optional
// cancellation and an optional deadline. Copies are cheap handles; a
// default-constructed Context is the background context.
//
//   auto [ctx, cancel] = rt::WithTimeout(parent, 5 * ytime::Second);
//   ctx = rt::WithValue(ctx, MyKey("user"), 42);
//   ctx.Value(MyKey("user"));     // 42; a plain "user" text is another key
//   rt::StopFunc stop = rt::AfterFunc(ctx, [] { Wake(); });
//   cancel();                     // ctx.Err() is "context canceled"; Wake runs
//
// The forms in Go's types (ytime::StdTime, ytime::Duration) are declared
// here and defined in the ytime library (os/ytime/context_time.cc), which
// every caller that can name those types links; the std::chrono forms are
// conveniences for code below that layer.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "internal/rt/any.h"
#include "internal/rt/error.h"

namespace ytime {
class StdTime;
struct Duration;
}  // namespace ytime

namespace rt {

namespace detail {
struct ContextNode;
}

using CancelFunc = std::function<void()>;
// Stops a call that AfterFunc registered: true when this call stopped it,
// false when it had started already or was stopped before.
using StopFunc = std::function<bool()>;

class Context {
 public:
  Context();

  // The value stored under key by this context or its nearest ancestor that
  // has one; nil when none. Keys compare by dynamic type and value.
  Any Value(const Any& key) const;
  // Null while the context is live; ErrCanceled() or ErrDeadlineExceeded()
  // once it is done.
  error Err() const;
  // The earliest deadline of this context and its ancestors (Go's
  // Deadline; defined in the ytime library).
  std::optional<ytime::StdTime> Deadline() const;
  // The same deadline on the system clock.
  std::optional<std::chrono::system_clock::time_point> ClockDeadline() const;
  // Blocks until the context is done; a context that cannot be cancelled
  // never is.
  void Wait() const;
  // Waits at most timeout; true when the context is done (the Duration form
  // is defined in the ytime library).
  bool Wait(ytime::Duration timeout) const;
  bool Wait(std::chrono::nanoseconds timeout) const;

 private:
  explicit Context(std::shared_ptr<const detail::ContextNode> node) : node_(std::move(node)) {}
  friend struct ContextAccess;
  std::shared_ptr<const detail::ContextNode> node_;
};

namespace detail {
// Go's context.Context: an interface type. A Context held in an Any keeps
// this type; what the interface holds is not open to inspection.
void FillContextType(Type& t);
template <>
struct Describe<Context> {
  static void Fill(Type& t) { FillContextType(t); }
};
}  // namespace detail

// The empty root context: no values, never cancelled, no deadline.
Context Background();

// A child that holds value under key. A nil or uncomparable key panics.
Context WithValue(const Context& parent, const Any& key, const Any& value);

// A child that is done when cancel is called or when the parent is done,
// whichever comes first; it then reports the error of that event.
std::pair<Context, CancelFunc> WithCancel(const Context& parent);
// As WithCancel, and done with ErrDeadlineExceeded() at the deadline (at
// once when it has passed). A parent deadline that comes earlier stays.
// The StdTime and Duration forms are defined in the ytime library.
std::pair<Context, CancelFunc> WithDeadline(const Context& parent, const ytime::StdTime& deadline);
std::pair<Context, CancelFunc> WithTimeout(const Context& parent, ytime::Duration timeout);
std::pair<Context, CancelFunc> WithDeadline(const Context& parent,
                                               std::chrono::system_clock::time_point deadline);
std::pair<Context, CancelFunc> WithTimeout(const Context& parent, std::chrono::nanoseconds timeout);

// Go's context.AfterFunc: f runs once, on a task of its own, when ctx is
// done (at once when it is done already); no thread waits meanwhile. The
// returned function stops the call if it has not started. A context that
// can never be done never runs f.
StopFunc AfterFunc(const Context& ctx, std::function<void()> f);

// "context canceled" and "context deadline exceeded": one error object
// each, so they can be compared by identity.
const error& ErrCanceled();
const error& ErrDeadlineExceeded();

// The identity of a tracing span as the framework's logs print it.
struct SpanContext {
  std::array<std::uint8_t, 16> trace_id{};
  std::array<std::uint8_t, 8> span_id{};
};
Context ContextWithSpan(const Context& parent, SpanContext span);
std::optional<SpanContext> SpanFromContext(const Context& ctx);

}  // namespace rt
