/*
 * Checks the tracing package from the header text that carries a trace between processes up to
 * live spans and the provider that makes them. The propagation tests put a context into a map
 * carrier, read it back and compare it with one fixed span context and its header form. The span
 * tests share the process-wide provider, so a test that registers a processor or installs a
 * provider undoes that before it ends. The option tests run the test binary again under a chosen
 * environment and search what the child prints.
 */
#include "net/ytrace/ytrace.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "internal/testutil/testutil.h"

namespace {

// Keeps the spans it is told of.
class Recorder final : public ytrace::SpanProcessor {
 public:
  // Both lists grow in call order, so ended[0] is the span that ended first. Nothing locks them:
  // spans have to start and end on one thread while a Recorder is registered.
  void OnStart(const rt::Context&, const ytrace::Span& span) override { started.push_back(span); }
  void OnEnd(const ytrace::Span& span) override { ended.push_back(span); }
  rt::error ForceFlush(const rt::Context&) override { return nullptr; }
  rt::error Shutdown(const rt::Context&) override { return nullptr; }
  std::vector<ytrace::Span> started, ended;
};

// The id bytes count up from 0xA0 and 0x10, so in hex they read a0a1...af and 1011...17, the ids
// in kSampleParent. The remote mark stays at its default; a test that expects an extracted context
// sets it itself.
ytrace::SpanContext Sample(std::uint8_t flags, std::string state) {
  ytrace::SpanContext sc;
  for (std::size_t i = 0; i < 16; ++i) sc.trace_id[i] = static_cast<std::uint8_t>(0xA0 + i);
  for (std::size_t i = 0; i < 8; ++i) sc.span_id[i] = static_cast<std::uint8_t>(0x10 + i);
  sc.trace_flags = flags;
  sc.trace_state = std::move(state);
  return sc;
}

// Version, trace id, span id and flags, in lower-case hex: Sample's ids with the sampled flag, 01.
constexpr std::string_view kSampleParent = "00-a0a1a2a3a4a5a6a7a8a9aaabacadaeaf-1011121314151617-01";

TEST(TraceContext, InjectAndExtractRoundTrip) {
  const ytrace::TraceContext tc;
  // The second pair has neither the sampled flag nor a state: the parent header must still be
  // written, the state header must not.
  for (const auto& [flags, state] : std::vector<std::pair<std::uint8_t, std::string>>{{1, "congo=t61rcWkgMzE,rojo=00f067aa0ba902b7"}, {0, ""}}) {
    const rt::Context ctx = ytrace::ContextWithSpanContext(rt::Background(), Sample(flags, state));
    ytrace::MapCarrier carrier = ytrace::MapCarrier::Make();
    tc.Inject(ctx, carrier);
    std::string want_parent(kSampleParent);
    // Flags 1 and 0 are written 01 and 00, so only the last character differs from the sample.
    want_parent.back() = flags ? '1' : '0';
    EXPECT_EQ(carrier.Get("traceparent"), want_parent);
    // Get gives an empty text for a missing key, so only Contains can tell an absent header from
    // an empty one.
    EXPECT_EQ(carrier.Contains("tracestate"), !state.empty());
    EXPECT_EQ(carrier.Get("tracestate"), state);

    const ytrace::SpanContext got = ytrace::SpanContextFromContext(tc.Extract(rt::Background(), carrier));
    ytrace::SpanContext want = Sample(flags, state);
    // Extract marks what it reads as remote, which the injected context was not; without this the
    // comparison fails.
    want.remote = true;
    EXPECT_EQ(got, want);
  }
  // A context without a span must add no key at all, not even an empty one.
  ytrace::MapCarrier empty = ytrace::MapCarrier::Make();
  tc.Inject(rt::Background(), empty);
  EXPECT_EQ(empty.Len(), 0u);
}

TEST(TraceContext, ExtractRejectsMalformedParents) {
  // Text after the flags is accepted under version 01 but not under 00, and version ff is refused
  // outright. Upper-case hex, an all-zero trace or span id, a wrong separator and a missing field
  // each make the parent invalid.
  const struct {
    std::string parent;
    bool valid;
  } cases[] = {
      {std::string(kSampleParent), true},
      {"01-a0a1a2a3a4a5a6a7a8a9aaabacadaeaf-1011121314151617-01-later", true},
      {"00-a0a1a2a3a4a5a6a7a8a9aaabacadaeaf-1011121314151617-01-later", false},
      {"ff-a0a1a2a3a4a5a6a7a8a9aaabacadaeaf-1011121314151617-01", false},
      {"00-A0A1A2A3A4A5A6A7A8A9AAABACADAEAF-1011121314151617-01", false},
      {"00-00000000000000000000000000000000-1011121314151617-01", false},
      {"00-a0a1a2a3a4a5a6a7a8a9aaabacadaeaf-0000000000000000-01", false},
      {"00-a0a1a2a3a4a5a6a7a8a9aaabacadaeaf-1011121314151617-0g", false},
      {"00_a0a1a2a3a4a5a6a7a8a9aaabacadaeaf-1011121314151617-01", false},
      {"00-a0a1a2a3a4a5a6a7a8a9aaabacadaeaf-1011121314151617", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // Each case carries a good state, so an empty one afterwards shows that a refused parent takes
    // its state with it.
    ytrace::MapCarrier carrier{{"traceparent", c.parent}, {"tracestate", "a=1"}};
    const rt::Context ctx = ytrace::TraceContext().Extract(rt::Background(), carrier);
    const ytrace::SpanContext sc = ytrace::SpanContextFromContext(ctx);
    EXPECT_EQ(sc.IsValid(), c.valid) << c.parent;
    EXPECT_EQ(sc.trace_state, c.valid ? "a=1" : "");
  }
  // A malformed state is dropped; the parent stays.
  ytrace::MapCarrier carrier{{"traceparent", std::string(kSampleParent)}, {"tracestate", "Bad Key=1"}};
  const ytrace::SpanContext sc = ytrace::SpanContextFromContext(ytrace::TraceContext().Extract(rt::Background(), carrier));
  EXPECT_TRUE(sc.IsValid());
  EXPECT_EQ(sc.trace_state, "");
}

TEST(Baggage, ParsesWritesAndPropagates) {
  // Blanks around keys, values and commas are dropped, values are percent-decoded, and what
  // follows the semicolon is kept as the member's property text.
  auto [b, err] = ytrace::Baggage::Parse(" user=ann%20lee;ttl=10 , team = red,user2=x%2Cy");
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(b.Members(), (std::vector<ytrace::BaggageMember>{
                             {"user", "ann lee", "ttl=10"}, {"team", "red", ""}, {"user2", "x,y", ""}}));
  // Writing encodes again: a bare comma in "x,y" would split user2 into two members, so it goes
  // out as %2C.
  EXPECT_EQ(b.String(), "user=ann%20lee;ttl=10,team=red,user2=x%2Cy");
  // One bad member fails the whole text: "k=v,,j=w" is refused for the empty member between two
  // good ones.
  for (std::string_view bad : {"novalue", "=v", "k=%zz", "k=v,,j=w", "bad key=v"}) {
    EXPECT_NE(ytrace::Baggage::Parse(bad).err, nullptr) << bad;
  }

  const ytrace::BaggagePropagator bp;
  ytrace::MapCarrier carrier = ytrace::MapCarrier::Make();
  bp.Inject(ytrace::ContextWithBaggage(rt::Background(), b), carrier);
  EXPECT_EQ(carrier.Get("baggage"), b.String());
  // Extracted baggage replaces what the context had; bad baggage changes nothing.
  const rt::Context old = ytrace::ContextWithBaggage(rt::Background(), ytrace::Baggage({{"old", "1", ""}}));
  EXPECT_EQ(ytrace::BaggageFromContext(bp.Extract(old, carrier)).Value("user"), "ann lee");
  EXPECT_EQ(ytrace::BaggageFromContext(bp.Extract(old, carrier)).Value("old"), "");
  ytrace::MapCarrier bad{{"baggage", "k=%zz"}};
  EXPECT_EQ(ytrace::BaggageFromContext(bp.Extract(old, bad)).Value("old"), "1");
}

TEST(Propagator, DefaultIsTraceContextThenBaggage) {
  const auto p = ytrace::GetTextMapPropagator();
  // The order follows that of the combined propagators, trace context before baggage.
  EXPECT_EQ(p->Fields(), (rt::Strings{"traceparent", "tracestate", "baggage"}));
  ytrace::MapCarrier carrier{{"traceparent", std::string(kSampleParent)}, {"baggage", "k=v"}};
  const rt::Context ctx = p->Extract(rt::Background(), carrier);
  EXPECT_EQ(ytrace::GetTraceID(ctx), "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
  EXPECT_EQ(ytrace::BaggageFromContext(ctx).Value("k"), "v");
  ytrace::MapCarrier out = ytrace::MapCarrier::Make();
  p->Inject(ctx, out);
  EXPECT_EQ(out.Get("traceparent"), kSampleParent);
  EXPECT_EQ(out.Get("baggage"), "k=v");
  // Another propagator installed first is kept.
  ytrace::CheckSetDefaultTextMapPropagator();
  EXPECT_EQ(ytrace::GetTextMapPropagator(), p);
}

TEST(NewSpan, StartsTracesAndChildSpans) {
  EXPECT_EQ(ytrace::GetTraceID(rt::Background()), "");
  // Holds only while no earlier test has left another provider installed.
  EXPECT_TRUE(ytrace::IsUsingDefaultProvider());
  auto recorder = std::make_shared<Recorder>();
  ytrace::GetTracerProvider()->RegisterSpanProcessor(recorder);

  auto [ctx, root] = ytrace::NewSpan(rt::Background(), "root", {ytrace::SpanKind::Server, ytrace::CommonLabels()});
  const std::string trace_id = ytrace::GetTraceID(ctx);
  EXPECT_EQ(trace_id.size(), 32u);
  EXPECT_TRUE(root.IsRecording());
  EXPECT_TRUE(root.SpanContext().IsSampled());
  // The child finds its trace and parent in ctx, the context NewSpan returned, not in the root
  // object.
  auto [child_ctx, child] = ytrace::NewTracer("lib").Start(ctx, "child");
  EXPECT_EQ(ytrace::GetTraceID(child_ctx), trace_id);
  EXPECT_EQ(child.Parent().span_id, root.SpanContext().span_id);
  EXPECT_NE(child.SpanContext().span_id, root.SpanContext().span_id);
  EXPECT_EQ(child.Kind(), ytrace::SpanKind::Internal);
  child.End();
  // A second End must do nothing: the recorder is expected to see two ended spans, not three.
  child.End();
  root.End();
  EXPECT_FALSE(root.IsRecording());

  // This comes before the ASSERT lines, which leave the test on failure and would keep the
  // recorder registered for later tests.
  ytrace::GetTracerProvider()->UnregisterSpanProcessor(recorder);
  ASSERT_EQ(recorder->started.size(), 2u);
  ASSERT_EQ(recorder->ended.size(), 2u);
  // The child ended first, so index 0 is the child and index 1 the root with the common labels.
  EXPECT_EQ(recorder->ended[0].Name(), "child");
  EXPECT_EQ(recorder->ended[0].Scope().first, "lib");
  const std::vector<ytrace::Attribute> labels = recorder->ended[1].Attributes();
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].key, "hostname");
  EXPECT_EQ(labels[1].key, "ip.intranet");
  EXPECT_EQ(labels[2].key, "host.name");
  EXPECT_EQ(labels[0].value, labels[2].value);
}

TEST(Span, EventsCarryTheTimeTheyWereAdded) {
  auto [ctx, span] = ytrace::NewSpan(rt::Background(), "timed");
  // The two clock readings bracket both events. A time equal to either bound passes, since the
  // clock may not advance between calls.
  const ytime::StdTime before = ytime::StdTime::Now();
  span.AddEvent("event", {{"k", "v"}});
  span.RecordError(rt::NewError("failed"));
  const ytime::StdTime after = ytime::StdTime::Now();
  const std::vector<ytrace::Event> events = span.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].name, "exception");
  for (const ytrace::Event& e : events) {
    EXPECT_FALSE(e.time.Before(before)) << e.time.String();
    EXPECT_FALSE(e.time.After(after)) << e.time.String();
  }
  span.End();
}

TEST(NewSpan, AnUnsampledParentGivesSpansThatRecordNothing) {
  // Flags 0 leave the sampled bit clear. The new span follows that decision but still continues
  // the parent's trace id.
  const rt::Context parent = ytrace::ContextWithRemoteSpanContext(rt::Background(), Sample(0, ""));
  auto [ctx, span] = ytrace::NewSpan(parent, "quiet");
  EXPECT_FALSE(span.IsRecording());
  EXPECT_EQ(ytrace::GetTraceID(ctx), "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
  EXPECT_FALSE(ytrace::SpanContextFromContext(ctx).IsSampled());
  // The context now holds the new local span's identity in place of the remote parent's.
  EXPECT_FALSE(ytrace::SpanContextFromContext(ctx).remote);
}

TEST(TracerProvider, AnotherProviderIsNotTheDefault) {
  // Held so that the same provider can be put back at the end.
  const auto own = ytrace::GetTracerProvider();
  const auto other = ytrace::TracerProvider::New(std::make_shared<ytrace::IDGenerator>());
  ytrace::SetTracerProvider(other);
  EXPECT_FALSE(ytrace::IsUsingDefaultProvider());
  EXPECT_EQ(ytrace::NewSpan(rt::Background(), "x").second.TracerProvider(), other);
  EXPECT_EQ(other->Shutdown(rt::Background()), nullptr);
  // A provider that was shut down still hands out spans, but they record nothing.
  EXPECT_FALSE(ytrace::NewSpan(rt::Background(), "after shutdown").second.IsRecording());
  // Later tests in this process use the global provider, and the current one is shut down.
  ytrace::SetTracerProvider(own);
  EXPECT_TRUE(ytrace::IsUsingDefaultProvider());
}

TEST(Options, Child) {
  // In an ordinary run this test is skipped; it does its work only when ReadAtStart launches it.
  if (!testutil::InChild("Options.Child")) GTEST_SKIP() << "runs as a child of Options.ReadAtStart";
  std::printf("internal=%d max=%ld\n", ytrace::IsTracingInternal() ? 1 : 0,
              static_cast<long>(ytrace::MaxContentLogSize()));
}

TEST(Options, ReadAtStart) {
  // A negative or non-numeric size falls back to 524288, while 1000 is taken as given. "off" and
  // "0" switch internal tracing off; "yes" leaves it on.
  const struct {
    std::vector<std::string> env;
    std::string want;
  } cases[] = {
      {{}, "internal=1 max=524288"},
      {{"YX_YTRACE_MAX_CONTENT_LOG_SIZE=-5"}, "internal=1 max=524288"},
      {{"YX_YTRACE_MAX_CONTENT_LOG_SIZE=many"}, "internal=1 max=524288"},
      {{"YX_YTRACE_MAX_CONTENT_LOG_SIZE=1000"}, "internal=1 max=1000"},
      {{"YX_YTRACE_TRACING_INTERNAL=off"}, "internal=0 max=524288"},
      {{"YX_YTRACE_TRACING_INTERNAL=0"}, "internal=0 max=524288"},
      {{"YX_YTRACE_TRACING_INTERNAL=yes"}, "internal=1 max=524288"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> env = {"-YX_YTRACE_TRACING_INTERNAL", "-YX_YTRACE_MAX_CONTENT_LOG_SIZE"};
    env.insert(env.end(), c.env.begin(), c.env.end());
    const testutil::ChildRun run = testutil::RunThisTestInChild("Options.Child", env);
    EXPECT_EQ(run.status, 0);
    // The child's output also holds the test framework's own lines, so the wanted text is searched
    // for, not compared whole.
    EXPECT_NE(run.output.find(c.want), std::string::npos) << c.want << "\n" << run.output;
  }
}

}  // namespace
