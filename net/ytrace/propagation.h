// Propagators: span contexts and baggage written into and read from
// name-to-value carriers in the W3C forms (Trace Context's "traceparent"
// and "tracestate", Baggage's "baggage").
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/context.h"
#include "internal/rt/map.h"
#include "internal/rt/slice.h"

namespace ytrace {

// Go's propagation.MapCarrier: entries looked up by exact name.
using MapCarrier = rt::Map<std::string, std::string>;

class TextMapPropagator {
 public:
  virtual ~TextMapPropagator() = default;
  // Writes what ctx carries into carrier, which must not be nil.
  virtual void Inject(const rt::Context& ctx, const MapCarrier& carrier) const = 0;
  // ctx with what carrier holds; ctx itself when it holds nothing valid.
  virtual rt::Context Extract(const rt::Context& ctx, const MapCarrier& carrier) const = 0;
  // The carrier names it writes.
  virtual rt::Strings Fields() const = 0;
};

// W3C Trace Context: "traceparent" ("00-" trace id "-" span id "-" flags,
// lower-case hexadecimal) and "tracestate". An extracted span context is
// remote.
class TraceContext final : public TextMapPropagator {
 public:
  void Inject(const rt::Context& ctx, const MapCarrier& carrier) const override;
  rt::Context Extract(const rt::Context& ctx, const MapCarrier& carrier) const override;
  rt::Strings Fields() const override;
};

// One baggage entry: key, value and its properties as written after ";".
struct BaggageMember {
  std::string key;
  std::string value;
  std::string properties;
  friend bool operator==(const BaggageMember&, const BaggageMember&) = default;
};

// W3C Baggage: members "key=value;properties" joined with ",", values
// percent-encoded.
class Baggage {
 public:
  Baggage() = default;
  explicit Baggage(std::vector<BaggageMember> members) : members_(std::move(members)) {}
  // The members of a "baggage" text; an error when any member is malformed.
  static rt::Result<Baggage> Parse(std::string_view text);

  const std::vector<BaggageMember>& Members() const { return members_; }
  // The value of key, empty when absent.
  std::string Value(std::string_view key) const;
  bool Empty() const { return members_.empty(); }
  std::string String() const;

 private:
  std::vector<BaggageMember> members_;
};

rt::Context ContextWithBaggage(const rt::Context& ctx, const Baggage& baggage);
Baggage BaggageFromContext(const rt::Context& ctx);

// W3C Baggage as a propagator; extracted baggage replaces the context's.
class BaggagePropagator final : public TextMapPropagator {
 public:
  void Inject(const rt::Context& ctx, const MapCarrier& carrier) const override;
  rt::Context Extract(const rt::Context& ctx, const MapCarrier& carrier) const override;
  rt::Strings Fields() const override;
};

// The propagators in order: each injects, each extracts into the context
// the one before gave; the fields of all, each once.
std::shared_ptr<TextMapPropagator> NewCompositeTextMapPropagator(
    std::vector<std::shared_ptr<TextMapPropagator>> propagators);

// The process-wide propagator; before one is set it writes and reads
// nothing and names no fields.
std::shared_ptr<TextMapPropagator> GetTextMapPropagator();
void SetTextMapPropagator(std::shared_ptr<TextMapPropagator> propagator);

}  // namespace ytrace
