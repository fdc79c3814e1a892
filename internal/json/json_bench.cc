// Reading and writing a generated mixed document of about 1 MB with the
// wrapper and with RapidJSON's own DOM, the baseline. Every benchmark
// counts the bytes of that one document, whatever size its own output has
// (the wrapper writes Go's escapes and number forms), so the ratio of
// bytes per second is the ratio of times. Both sides make their whole
// result anew each iteration and drop it. Compare medians of interleaved
// repetitions:
//   json_bench --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "internal/json/json.h"

namespace {

// Objects, arrays, strings with escapes, integers, floats, bools and nulls.
const std::string& Document() {
  static const std::string doc = [] {
    std::string s = "[";
    for (int i = 0; s.size() < (1u << 20); ++i) {
      if (i) s += ',';
      s += R"({"id":)" + std::to_string(i * 7919) + R"(,"name":"user \")" + std::to_string(i) +
           R"(\" <tab>\t\u00e9 \\ line\n","score":)" + std::to_string(i % 1000) + "." + std::to_string(i % 97) +
           R"(,"ratio":)" + std::to_string(i) + "e-3" + R"(,"active":)" + (i % 2 ? "true" : "false") +
           R"(,"tags":["alpha","beta","gamma"],"owner":null,"pos":{"x":)" + std::to_string(i % 640) +
           R"(,"y":-)" + std::to_string(i % 480) + R"(.5,"path":"/srv/data/)" + std::to_string(i) + R"("}})";
    }
    return s + "]";
  }();
  return doc;
}

const rt::Bytes& DocumentBytes() {
  static const rt::Bytes bytes = rt::BytesOf(Document());
  return bytes;
}

void Parse_Wrapper(benchmark::State& state) {
  for (auto _ : state) {
    rt::Any v;
    if (json::Unmarshal(DocumentBytes(), &v)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Document().size()));
}
BENCHMARK(Parse_Wrapper)->Unit(benchmark::kMillisecond);

void Parse_WrapperUseNumber(benchmark::State& state) {
  for (auto _ : state) {
    rt::Any v;
    if (json::UnmarshalUseNumber(DocumentBytes(), &v)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Document().size()));
}
BENCHMARK(Parse_WrapperUseNumber)->Unit(benchmark::kMillisecond);

void Parse_RapidJsonDom(benchmark::State& state) {
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(Document().data(), Document().size());
    if (d.HasParseError()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Document().size()));
}
BENCHMARK(Parse_RapidJsonDom)->Unit(benchmark::kMillisecond);

void Valid_Wrapper(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(json::Valid(DocumentBytes()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Document().size()));
}
BENCHMARK(Valid_Wrapper)->Unit(benchmark::kMillisecond);

void Write_Wrapper(benchmark::State& state) {
  rt::Any v;
  if (json::Unmarshal(DocumentBytes(), &v)) state.SkipWithError("decode failed");
  for (auto _ : state) {
    auto [b, err] = json::Marshal(v);
    if (err) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(b);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Document().size()));
}
BENCHMARK(Write_Wrapper)->Unit(benchmark::kMillisecond);

void Write_RapidJsonWriter(benchmark::State& state) {
  rapidjson::Document d;
  d.Parse(Document().data(), Document().size());
  if (d.HasParseError()) state.SkipWithError("parse failed");
  for (auto _ : state) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    d.Accept(w);
    benchmark::DoNotOptimize(buf.GetString());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Document().size()));
}
BENCHMARK(Write_RapidJsonWriter)->Unit(benchmark::kMillisecond);

}  // namespace
