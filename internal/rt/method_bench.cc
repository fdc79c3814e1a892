// Finding a method by name and calling it, against the fixed hook slot of
// the same method. Read FindMethod_Call / HookSlotBaseline_Call: the cost of
// a hook the runtime layer does not know by name.
#include <benchmark/benchmark.h>

#include <string>

#include "internal/rt/method.h"
#include "internal/rt/value.h"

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

// A template's method step ({{.Greet "x"}}): the method found by name on
// the dot and called with one argument, against the direct C++ call.
struct Greeter {
  YX_RECORD(Greeter, "example.com/app/unit");
  YX_FIELD(Name, "", std::string);
  std::string Age() const { return "1"; }
  YX_METHOD(Age);
  std::string City() const { return "c"; }
  YX_METHOD(City);
  std::string Greet(const std::string& who) const { return who + Name; }
  YX_METHOD(Greet);
  std::string Label() const { return Name; }
  YX_METHOD(Label);
  void Rename(const std::string& to) { Name = to; }
  YX_METHOD(Rename);
  std::string Title() const { return Name; }
  YX_METHOD(Title);
};

void TemplateMethodStep_Direct(benchmark::State& state) {
  const Greeter g{"ann"};
  const std::string who = "x";
  for (auto _ : state) {
    benchmark::DoNotOptimize(&g);
    std::string s = g.Greet(who);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(TemplateMethodStep_Direct);

void TemplateMethodStep_Boxed(benchmark::State& state) {
  const rt::Value dot = rt::Value::Of(Greeter{"ann"});
  const rt::Any who = std::string("x");
  for (auto _ : state) {
    const rt::Method* m = dot.type()->MethodByName("Greet");
    rt::Slice<rt::Any> out = m->Call(dot.addr(), {who});
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(TemplateMethodStep_Boxed);

// The same step through the value handle: the method bound by name and
// called with a value argument, the results as values.
void TemplateMethodStep_Value(benchmark::State& state) {
  const rt::Value dot = rt::Value::Of(Greeter{"ann"});
  const rt::Value who = rt::Value::Of(std::string("x"));
  for (auto _ : state) {
    std::vector<rt::Value> out = dot.MethodByName("Greet").Call({who});
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(TemplateMethodStep_Value);

// {{range .}}{{.Rename "x"}}: a pointer-receiver method of an addressable
// list element.
void TemplateMethodStep_PointerReceiver(benchmark::State& state) {
  rt::Slice<Greeter> list = rt::Slice<Greeter>::Make(1);
  const rt::Value elem = rt::Value::AddrOf(&list).Index(0);
  const rt::Value to = rt::Value::Of(std::string("x"));
  for (auto _ : state) {
    std::vector<rt::Value> out = elem.MethodByName("Rename").Call({to});
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(TemplateMethodStep_PointerReceiver);
