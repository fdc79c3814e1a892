// Dumping a map of 1000 entries, each a small map of a number, a text, a
// float and a list, against Go's "%v" text of the same map (the formatter,
// which also sorts the keys): read BM_Dump as a ratio to BM_SprintfV.
#include <benchmark/benchmark.h>

#include <sstream>

#include "internal/rt/format.h"
#include "util/yutil/yutil.h"

namespace {

const rt::AnyMap& NestedMap() {
  static const rt::AnyMap map = [] {
    auto m = rt::AnyMap::Make(1000);
    for (int i = 0; i < 1000; ++i) {
      m.Set(rt::Sprintf("key%04d", i),
            rt::AnyMap{{"id", i}, {"name", rt::Sprintf("user \"%d\"", i)}, {"score", i * 0.5},
                       {"tags", rt::AnyList{"a", "b"}}});
    }
    return m;
  }();
  return map;
}

void BM_Dump(benchmark::State& state) {
  const rt::Any value = NestedMap();
  for (auto _ : state) {
    std::ostringstream out;
    yutil::DumpTo(out, value, {});
    benchmark::DoNotOptimize(out);
  }
}

void BM_DumpWithType(benchmark::State& state) {
  const rt::Any value = NestedMap();
  for (auto _ : state) {
    std::ostringstream out;
    yutil::DumpTo(out, value, {.WithType = true});
    benchmark::DoNotOptimize(out);
  }
}

void BM_SprintfV(benchmark::State& state) {
  const rt::Any value = NestedMap();
  for (auto _ : state) benchmark::DoNotOptimize(rt::Sprintf("%v", value));
}

BENCHMARK(BM_SprintfV);
BENCHMARK(BM_Dump);
BENCHMARK(BM_DumpWithType);

}  // namespace
