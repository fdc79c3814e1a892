// Case conversion of 100k generated identifiers in the forms callers pass:
// snake case, camel case with acronyms, and names with digits. Lower-casing
// the same identifiers is the baseline the conversions are read against.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "text/ystr/ystr.h"

namespace {

const std::vector<std::string>& Identifiers() {
  static const std::vector<std::string>* ids = [] {
    const char* words[] = {"user", "ID", "order", "HTTP", "server", "name", "json", "Data", "v2", "item"};
    auto* out = new std::vector<std::string>();
    out->reserve(100000);
    for (int i = 0; i < 100000; ++i) {
      std::string id;
      for (int w = 0; w < 3; ++w) {
        const char* word = words[(i / (w * 7 + 1) + w) % 10];
        id += (i % 3 == 0 && w > 0) ? "_" + std::string(word) : std::string(word);
      }
      if (i % 5 == 0) id += std::to_string(i % 100);
      out->push_back(std::move(id));
    }
    return out;
  }();
  return *ids;
}

template <std::string (*Convert)(std::string_view)>
void BM_Convert(benchmark::State& state) {
  const auto& ids = Identifiers();
  for (auto _ : state) {
    for (const std::string& id : ids) benchmark::DoNotOptimize(Convert(id));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(ids.size()));
}
// The baseline: one plain pass over each identifier.
BENCHMARK_TEMPLATE(BM_Convert, ystr::ToLower)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Convert, ystr::CaseSnake)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Convert, ystr::CaseCamel)->Unit(benchmark::kMillisecond);

}  // namespace
