// Finding a method by name and calling it, against the fixed hook slot of
// the same method. Read FindMethod_Call / HookSlotBaseline_Call: the cost of
// a hook the runtime layer does not know by name.
#include <benchmark/benchmark.h>

#include <string>

#include "internal/rt/method.h"

namespace {

struct Reading {
  YX_RECORD(Reading, "example.com/app/unit");
  YX_FIELD(Value, "", double);
  bool Bool() const { return Value != 0; }
  YX_METHOD(Bool);
  double Float64() const { return Value; }
  YX_METHOD(Float64);
  std::int64_t Int64() const { return static_cast<std::int64_t>(Value); }
  YX_METHOD(Int64);
  rt::Strings Strings() const { return {}; }
  YX_METHOD(Strings);
  std::string String() const { return "reading"; }
  YX_METHOD(String);
  std::uint64_t Uint64() const { return static_cast<std::uint64_t>(Value); }
  YX_METHOD(Uint64);
};

void HookSlotBaseline_Call(benchmark::State& state) {
  const Reading r{2.5};
  const rt::Type* t = rt::TypeOf<Reading>();
  for (auto _ : state) {
    std::string s = t->hooks.String(&r);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(HookSlotBaseline_Call);

void FindMethod_Call(benchmark::State& state) {
  const Reading r{2.5};
  const rt::Type* t = rt::TypeOf<Reading>();
  for (auto _ : state) {
    std::string s;
    if (auto f = rt::FindMethod<std::string()>(t, "String")) s = f(&r);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(FindMethod_Call);

// A value of a type without methods: what a conversion pays before its
// next step.
void FindMethod_NoTable(benchmark::State& state) {
  const rt::Type* t = rt::TypeOf<std::string>();
  for (auto _ : state) {
    auto f = rt::FindMethod<std::int64_t()>(t, "Int64");
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(FindMethod_NoTable);

// reflect's Call: arguments and results boxed in Any.
void MethodCall_Boxed(benchmark::State& state) {
  const Reading r{2.5};
  const rt::Method* m = rt::TypeOf<Reading>()->MethodByName("String");
  for (auto _ : state) {
    rt::Slice<rt::Any> out = m->Call(&r, {});
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(MethodCall_Boxed);

}  // namespace
