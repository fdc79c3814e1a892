// Var's typed reads against the conversion called on the held value
// itself: the Var adds one read of the value (an atomic load of the cell
// when safe). Held values: a text that is read as a number, and a number.

#include <benchmark/benchmark.h>

#include "container/yvar/yvar.h"
#include "util/yconv/yconv.h"

namespace {

const rt::Any& Held(int which) {
  static const rt::Any text("12345");
  static const rt::Any number(rt::Int(12345));
  return which == 0 ? text : number;
}

void BM_YconvInt(benchmark::State& state) {
  const rt::Any& v = Held(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(yconv::Int(v));
}
BENCHMARK(BM_YconvInt)->Arg(0)->Arg(1);

void BM_VarInt(benchmark::State& state) {
  const yvar::Var v(Held(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(v.Int());
}
BENCHMARK(BM_VarInt)->ArgsProduct({{0, 1}, {0, 1}});

void BM_YconvString(benchmark::State& state) {
  const rt::Any& v = Held(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(yconv::String(v));
}
BENCHMARK(BM_YconvString)->Arg(0)->Arg(1);

void BM_VarString(benchmark::State& state) {
  const yvar::Var v(Held(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(v.String());
}
BENCHMARK(BM_VarString)->ArgsProduct({{0, 1}, {0, 1}});

}  // namespace
