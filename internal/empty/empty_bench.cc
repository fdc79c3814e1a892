// IsEmpty of plain values against values that need run-time inspection;
// read the record and hook cases as ratios to the plain-int baseline.
#include <benchmark/benchmark.h>

#include "internal/empty/empty.h"

namespace {

struct Row {
  YX_RECORD(Row, "example.com/app/model");
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Name, "", std::string);
  YX_FIELD(Tags, "", rt::Slice<std::string>);
};

struct Label : rt::Named<rt::Int> {
  YX_NAMED_TYPE("Label", "example.com/app/model");
  std::string String() const { return v ? "on" : ""; }
};

void Run(benchmark::State& state, const rt::Any& value) {
  for (auto _ : state) benchmark::DoNotOptimize(empty::IsEmpty(value));
}

void BM_PlainInt(benchmark::State& state) { Run(state, 0); }
void BM_PlainText(benchmark::State& state) { Run(state, std::string("x")); }
void BM_StringHook(benchmark::State& state) { Run(state, Label(1)); }
void BM_Record(benchmark::State& state) { Run(state, Row{}); }

BENCHMARK(BM_PlainInt);
BENCHMARK(BM_PlainText);
BENCHMARK(BM_StringHook);
BENCHMARK(BM_Record);

}  // namespace
