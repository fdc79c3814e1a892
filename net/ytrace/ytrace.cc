/*
 * Builds the framework's tracing state once and serves it: options, host labels, provider and
 * default propagator. detail::Start hands the provider and propagator over for process-wide use,
 * while the free functions read either that state or the current global provider. NewTracer and
 * NewSpan thus follow a provider set later, but CommonLabels and the option getters keep the
 * values gathered at first use.
 */
#include "net/ytrace/ytrace.h"

#include <charconv>

#include "internal/command/command.h"
#include "internal/utils/text.h"
#include "net/yipv4/yipv4.h"
#include "net/ytrace/start.h"

namespace ytrace {
namespace {

constexpr std::int64_t kDefaultMaxContentLogSize = 512 * 1024;

bool OptionBool(std::string_view text) {
  const std::string lower = utils::ToLower(text);
  return !(lower.empty() || lower == "0" || lower == "false" || lower == "off" || lower == "no");
}

// The whole text has to be a number in range: "512k", an empty text and an overflowing one all
// give 0, on which GetState keeps its default.
std::int64_t OptionInt64(std::string_view text) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() ? v : 0;
}

// Read once, when the package is first used, and never changed.
struct State {
  std::string intranet_ips;
  std::string host_name;
  bool tracing_internal = true;
  std::int64_t max_content_log_size = kDefaultMaxContentLogSize;
  // Kept so that IsUsingDefaultProvider can compare the global provider with it.
  rt::Ptr<TracerProvider> own_provider;
  std::shared_ptr<TextMapPropagator> default_propagator;
};

const State& GetState() {
  // C++ runs this initialiser once even when threads race to it. The object is never deleted, so
  // it stays usable while other statics are destroyed at exit.
  static const State* state = [] {
    auto* s = new State();
    // What was gathered before a listing error stays.
    auto [ips, err] = yipv4::GetIntranetIpArray();
    // The comma goes in front of each address but the first, so there is none at the end.
    for (const std::string& ip : ips) s->intranet_ips += (s->intranet_ips.empty() ? "" : ",") + ip;
    s->host_name = yipv4::HostName();
    s->tracing_internal = OptionBool(command::GetOptWithEnv("yx.ytrace.tracing.internal", "true"));
    const std::int64_t max = OptionInt64(command::GetOptWithEnv("yx.ytrace.max.content.log.size"));
    if (max > 0) s->max_content_log_size = max;
    s->own_provider = TracerProvider::New(std::make_shared<IDGenerator>());
    s->default_propagator =
        NewCompositeTextMapPropagator({std::make_shared<TraceContext>(), std::make_shared<BaggagePropagator>()});
    return s;
  }();
  return *state;
}

}  // namespace

namespace detail {

void Start() {
  const State& s = GetState();
  InstallTracerProvider(s.own_provider);
  InstallDefaultPropagatorIfNone(s.default_propagator);
}

}  // namespace detail

std::pair<tracing::TraceID, tracing::SpanID> IDGenerator::NewIDs(const rt::Context&) { return tracing::NewIDs(); }

tracing::SpanID IDGenerator::NewSpanID(const rt::Context&, const tracing::TraceID&) { return tracing::NewSpanID(); }

std::string GetTraceID(const rt::Context& ctx) {
  // Reads the runtime's ids directly, without SpanContext::IsValid, so an all-zero span id does
  // not hide the trace id.
  const std::optional<rt::SpanContext> span = rt::SpanFromContext(ctx);
  if (!span) return "";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  bool zero = true;
  for (std::uint8_t b : span->trace_id) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
    zero = zero && b == 0;
  }
  return zero ? "" : out;
}

Tracer NewTracer(std::string_view name) { return GetTracerProvider()->Tracer(name); }

std::pair<rt::Context, Span> NewSpan(const rt::Context& ctx, std::string_view name, const SpanStartOptions& options) {
  return NewTracer().Start(ctx, name, options);
}

std::vector<Attribute> CommonLabels() {
  const State& s = GetState();
  return {{"hostname", s.host_name}, {"ip.intranet", s.intranet_ips}, {"host.name", s.host_name}};
}

bool IsUsingDefaultProvider() { return GetTracerProvider() == GetState().own_provider; }

void CheckSetDefaultTextMapPropagator() { detail::InstallDefaultPropagatorIfNone(GetState().default_propagator); }

bool IsTracingInternal() { return GetState().tracing_internal; }

std::int64_t MaxContentLogSize() { return GetState().max_content_log_size; }

}  // namespace ytrace
