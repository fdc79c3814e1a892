// Loading 1 MB documents against the bare parse of the same bytes by the
// library underneath, writing JSON against RapidJSON's Writer, and pattern
// lookups in a large document.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <yaml-cpp/yaml.h>

#include <toml++/toml.h>

#include <string>

#include "encoding/yjson/yjson.h"
#include "internal/rt/format.h"

namespace {

// About 1 MB of records in a map: ids, names, flags, scores and lists.
const yjson::JsonPtr& Document() {
  // Built on first use and kept for the whole run, so the benchmarks share one document and its
  // construction is paid once.
  static const yjson::JsonPtr* doc = [] {
    rt::AnyMap users = rt::AnyMap::Make();
    // The keys are distinct, so the length grows by one a turn and i runs from 0 to 8999.
    for (int i = 0; users.Len() < 9000; ++i) {
      users.Set(rt::Sprintf("user%d", i), rt::AnyMap{{"id", i},
                                                     {"name", rt::Sprintf("name of user %d", i)},
                                                     {"active", i % 2 == 0},
                                                     {"score", i * 0.25},
                                                     {"tags", rt::AnyList{"a", "b", "c"}}});
    }
    return new yjson::JsonPtr(yjson::New(rt::AnyMap{{"users", users}}));
  }();
  return *doc;
}

const std::string& Text(std::string_view type) {
  // The first call renders all four texts, whichever type it asks for. Callers fetch their text
  // before the timed loop, which keeps this work out of the measurement.
  static const std::string json = Document()->MustToJsonString();
  static const std::string yaml = Document()->MustToYamlString();
  static const std::string toml = Document()->MustToTomlString();
  static const std::string xml = Document()->MustToXmlString();
  if (type == "yaml") return yaml;
  if (type == "toml") return toml;
  if (type == "xml") return xml;
  // A type without a text of its own gets the JSON.
  return json;
}

void Load(benchmark::State& state, std::string_view type) {
  // The bytes are prepared once, so the loop times only the load.
  const rt::Bytes bytes = rt::BytesOf(Text(type));
  for (auto _ : state) {
    auto [j, err] = yjson::LoadContentType(type, bytes);
    // A failed load marks the benchmark as failed, so that the time of an error path is not taken
    // for a result.
    if (err) state.SkipWithError(err->Error().c_str());
    benchmark::DoNotOptimize(j);
  }
  // Bytes processed turn the times into throughput, comparable with the bare parsers below, which
  // count the same texts.
  state.SetBytesProcessed(state.iterations() * bytes.Len());
}

void BM_LoadJson(benchmark::State& state) { Load(state, "json"); }
void BM_LoadYaml(benchmark::State& state) { Load(state, "yaml"); }
void BM_LoadToml(benchmark::State& state) { Load(state, "toml"); }
void BM_LoadXml(benchmark::State& state) { Load(state, "xml"); }

void BM_RapidJsonParse(benchmark::State& state) {
  const std::string& text = Text("json");
  for (auto _ : state) {
    // A new document each turn keeps memory from being reused between parses; its destruction
    // falls inside the timed loop too.
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_YamlCppLoad(benchmark::State& state) {
  const std::string& text = Text("yaml");
  // The parsed tree is a temporary, so freeing it is timed along with building it.
  for (auto _ : state) benchmark::DoNotOptimize(YAML::Load(text));
  state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_TomlPlusPlusParse(benchmark::State& state) {
  const std::string& text = Text("toml");
  for (auto _ : state) benchmark::DoNotOptimize(toml::parse(text));
  state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_PugixmlLoad(benchmark::State& state) {
  const std::string& text = Text("xml");
  for (auto _ : state) {
    pugi::xml_document doc;
    // load_buffer works on its own copy, so the shared text stays intact for the next turn, and
    // the copying is part of the time.
    benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_ToJson(benchmark::State& state) {
  const yjson::JsonPtr& doc = Document();
  for (auto _ : state) benchmark::DoNotOptimize(doc->ToJson());
}

void BM_RapidJsonWrite(benchmark::State& state) {
  rapidjson::Document d;
  // Parsed before the loop, so only the writing is measured.
  d.Parse(Text("json").c_str());
  for (auto _ : state) {
    // A fresh buffer each turn has to grow from nothing, so the cost of allocating the output is
    // included.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    d.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
}

void BM_GetFourSegments(benchmark::State& state) {
  rt::AnyMap top = rt::AnyMap::Make();
  // The first segment is searched among 10001 keys, the other three in maps of one entry, so the
  // time covers one large lookup and three small ones.
  for (int i = 0; i < 10000; ++i) top.Set(rt::Sprintf("k%d", i), i);
  top.Set("a", rt::AnyMap{{"b", rt::AnyMap{{"c", rt::AnyMap{{"d", 1}}}}}});
  // The benchmark function runs once in each thread, so threads read documents of their own, built
  // without the lock option.
  const yjson::JsonPtr doc = yjson::New(top);
  for (auto _ : state) benchmark::DoNotOptimize(doc->Get("a.b.c.d"));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_LoadJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadYaml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YamlCppLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadToml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TomlPlusPlusParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonWrite)->Unit(benchmark::kMillisecond);
// Runs with 1, 2, 4 and 8 threads, showing how lookups scale when they run side by side.
BENCHMARK(BM_GetFourSegments)->ThreadRange(1, 8);

}  // namespace
