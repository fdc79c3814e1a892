// The process-wide provider and propagator. The framework's start step
// runs before the first read or write of either, as a Go package
// initialiser runs before the code that uses the package.
#include <algorithm>
#include <mutex>

#include "net/ytrace/propagation.h"
#include "net/ytrace/start.h"
#include "net/ytrace/trace.h"

namespace ytrace {
namespace {

// Runs several propagators as one, in list order. Extract hands each the context the previous one
// returned, so their results add up; with an empty list it returns the context it was given.
class Composite final : public TextMapPropagator {
 public:
  explicit Composite(std::vector<std::shared_ptr<TextMapPropagator>> list) : list_(std::move(list)) {}
  void Inject(const rt::Context& ctx, const MapCarrier& carrier) const override {
    for (const auto& p : list_) p->Inject(ctx, carrier);
  }
  rt::Context Extract(const rt::Context& ctx, const MapCarrier& carrier) const override {
    rt::Context out = ctx;
    for (const auto& p : list_) out = p->Extract(out, carrier);
    return out;
  }
  rt::Strings Fields() const override {
    rt::Strings fields;
    for (const auto& p : list_) {
      for (const std::string& f : p->Fields()) {
        // Keeps the first occurrence of a name, so propagators sharing a header list it once.
        if (std::find(fields.begin(), fields.end(), f) == fields.end()) fields.Append(f);
      }
    }
    return fields;
  }

 private:
  std::vector<std::shared_ptr<TextMapPropagator>> list_;
};

// The mutex guards both pointers. The propagator starts as an empty composite, so callers can use
// it before one is set, and its empty Fields mark it as replaceable.
struct Globals {
  std::mutex mu;
  rt::Ptr<TracerProvider> provider;
  std::shared_ptr<TextMapPropagator> propagator = std::make_shared<Composite>(std::vector<std::shared_ptr<TextMapPropagator>>{});
};

Globals& RawGlobals() {
  // Never deleted, so code running during static destruction can still use it.
  static Globals* g = new Globals();
  return *g;
}

// The globals, after the start step.
Globals& StartedGlobals() {
  // The static's initialiser runs once, and concurrent callers wait for it. Code run by Start must
  // not come back through here, since re-entering the initialiser is undefined; the Install
  // functions use RawGlobals for that reason.
  [[maybe_unused]] static const bool started = [] {
    detail::Start();
    return true;
  }();
  return RawGlobals();
}

}  // namespace

std::shared_ptr<TextMapPropagator> NewCompositeTextMapPropagator(
    std::vector<std::shared_ptr<TextMapPropagator>> propagators) {
  return std::make_shared<Composite>(std::move(propagators));
}

namespace detail {

void InstallTracerProvider(rt::Ptr<TracerProvider> provider) {
  Globals& g = RawGlobals();
  std::lock_guard lock(g.mu);
  g.provider = std::move(provider);
}

void InstallDefaultPropagatorIfNone(std::shared_ptr<TextMapPropagator> propagator) {
  Globals& g = RawGlobals();
  std::lock_guard lock(g.mu);
  // Goes by the absence of fields, so an empty composite set on purpose is replaced as well.
  if (g.propagator->Fields().Empty()) g.propagator = std::move(propagator);
}

}  // namespace detail

rt::Ptr<TracerProvider> GetTracerProvider() {
  Globals& g = StartedGlobals();
  std::lock_guard lock(g.mu);
  // Copies the pointer under the lock, so a later Set does not affect the caller's copy.
  return g.provider;
}

void SetTracerProvider(rt::Ptr<TracerProvider> provider) {
  // Starting first keeps the start step from running later and overwriting the provider set here.
  StartedGlobals();
  detail::InstallTracerProvider(std::move(provider));
}

std::shared_ptr<TextMapPropagator> GetTextMapPropagator() {
  Globals& g = StartedGlobals();
  std::lock_guard lock(g.mu);
  return g.propagator;
}

void SetTextMapPropagator(std::shared_ptr<TextMapPropagator> propagator) {
  Globals& g = StartedGlobals();
  std::lock_guard lock(g.mu);
  g.propagator = std::move(propagator);
}

}  // namespace ytrace
