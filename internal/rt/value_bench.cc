// One step of the value handle (Field, Index, Elem, MapIndex) per
// iteration, each beside the direct C++ access it stands for: the baseline.
#include <benchmark/benchmark.h>

#include <string>

#include "internal/rt/rt.h"

namespace {

struct Point {
  YX_RECORD(Point, "example.com/bench/model");
  YX_FIELD(X, "", rt::Int);
  // Field(1) in the value benchmarks stands beside &record->Y in the direct one, so Y must stay
  // the second field or the pairs measure different things.
  YX_FIELD(Y, "", rt::Int);
  YX_FIELD(Label, "", std::string);
};

constexpr std::size_t kItems = 16;  // a power of two: i & (kItems - 1) picks one

void BM_FieldDirect(benchmark::State& state) {
  Point p{};
  Point* record = &p;
  for (auto _ : state) {
    // Passing the pointer itself makes the compiler treat it as possibly changed, so the address
    // of Y is worked out again on each pass instead of once before the loop.
    benchmark::DoNotOptimize(record);
    benchmark::DoNotOptimize(&record->Y);
  }
}
BENCHMARK(BM_FieldDirect);

void BM_FieldValue(benchmark::State& state) {
  Point p{};
  // AddrOf borrows p and owns nothing, so p has to outlive record.
  const rt::Value record = rt::Value::AddrOf(&p);
  for (auto _ : state) benchmark::DoNotOptimize(record.Field(1));
}
BENCHMARK(BM_FieldValue);

// From a root that owns its storage (a Value made from an Any).
void BM_FieldValueOfOwningRoot(benchmark::State& state) {
  // Here the root holds a share of its own storage. Field borrows without copying a reference
  // count, so this should cost about the same as BM_FieldValue; a gap would show that the step had
  // begun to touch the count.
  const rt::Value record = rt::Value::Of(Point{});
  for (auto _ : state) benchmark::DoNotOptimize(record.Field(1));
}
BENCHMARK(BM_FieldValueOfOwningRoot);

rt::Slice<rt::Int> Items() {
  rt::Slice<rt::Int> s = rt::Slice<rt::Int>::Make(kItems);
  for (std::size_t i = 0; i < kItems; ++i) s[i] = static_cast<std::int64_t>(i);
  return s;
}

void BM_IndexDirect(benchmark::State& state) {
  rt::Slice<rt::Int> s = Items();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);
    // The mask wraps the running counter into the slice: i = 15 picks element 15, i = 16 picks 0
    // and i = 17 picks 1. BM_IndexValue does the same arithmetic, so it cancels out of the
    // comparison.
    benchmark::DoNotOptimize(&s[i++ & (kItems - 1)]);
  }
}
BENCHMARK(BM_IndexDirect);

void BM_IndexValue(benchmark::State& state) {
  rt::Slice<rt::Int> s = Items();
  const rt::Value list = rt::Value::AddrOf(&s);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(list.Index(i++ & (kItems - 1)));
}
BENCHMARK(BM_IndexValue);

void BM_ElemDirect(benchmark::State& state) {
  rt::Ptr<Point> p = rt::New<Point>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(&*p);
  }
}
BENCHMARK(BM_ElemDirect);

void BM_ElemValue(benchmark::State& state) {
  rt::Ptr<Point> p = rt::New<Point>();
  const rt::Value pointer = rt::Value::AddrOf(&p);
  for (auto _ : state) benchmark::DoNotOptimize(pointer.Elem());
}
BENCHMARK(BM_ElemValue);

void BM_ElemOfInterfaceDirect(benchmark::State& state) {
  rt::Any held = Point{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(held);
    benchmark::DoNotOptimize(held.As<Point>());
  }
}
BENCHMARK(BM_ElemOfInterfaceDirect);

void BM_ElemOfInterfaceValue(benchmark::State& state) {
  rt::Any held = Point{};
  // AddrOf(&held) keeps the interface itself as the value, which gives Elem something to unwrap.
  // Of(held) would already be the Point.
  const rt::Value iface = rt::Value::AddrOf(&held);
  for (auto _ : state) benchmark::DoNotOptimize(iface.Elem());
}
BENCHMARK(BM_ElemOfInterfaceValue);

// Sixteen entries, "key0" to "key15", with the same strings kept in an array so that the timed
// loops build no text and every lookup finds its key.
struct Keyed {
  rt::Map<std::string, rt::Int> map = rt::Map<std::string, rt::Int>::Make();
  std::string keys[kItems];
  Keyed() {
    for (std::size_t i = 0; i < kItems; ++i) {
      keys[i] = "key" + std::to_string(i);
      map.Set(keys[i], static_cast<std::int64_t>(i));
    }
  }
};

void BM_MapIndexDirect(benchmark::State& state) {
  Keyed k;
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(k.map.Find(k.keys[i++ & (kItems - 1)]));
}
BENCHMARK(BM_MapIndexDirect);

void BM_MapIndexValue(benchmark::State& state) {
  Keyed k;
  const rt::Value map = rt::Value::AddrOf(&k.map);
  rt::Value keys[kItems];
  // The key handles are made before timing starts and borrow k.keys, so k must outlive them.
  for (std::size_t i = 0; i < kItems; ++i) keys[i] = rt::Value::AddrOf(&k.keys[i]);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(map.MapIndex(keys[i++ & (kItems - 1)]));
}
BENCHMARK(BM_MapIndexValue);

}  // namespace

// A template's field step ({{.Email}}): from the dot, through its pointer,
// to the field named, against the direct C++ access.
struct Member {
  YX_RECORD(Member, "example.com/bench/model");
  YX_FIELD(Id, "", rt::Int);
  YX_FIELD(Name, "", std::string);
  YX_FIELD(Age, "", rt::Int);
  YX_FIELD(City, "", std::string);
  YX_FIELD(Zip, "", std::string);
  YX_FIELD(Email, "", std::string);
  YX_FIELD(Score, "", double);
  YX_FIELD(Active, "", bool);
};

void BM_TemplateFieldStepDirect(benchmark::State& state) {
  rt::Ptr<Member> m = rt::New<Member>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(&m->Email);
  }
}
BENCHMARK(BM_TemplateFieldStepDirect);

void BM_TemplateFieldStep(benchmark::State& state) {
  const rt::Value dot = rt::Value::Of(rt::New<Member>());
  for (auto _ : state) {
    // Copying dot also copies its share of the owned storage, a count change that is part of each
    // timed pass. Assigning Elem's borrowed result to v then drops that share, so dot must stay
    // alive to keep the Member valid. The loop runs once here: pointer, then record.
    rt::Value v = dot;
    while (v.kind() == rt::Kind::Ptr) v = v.Elem();
    benchmark::DoNotOptimize(v.FieldByName("Email"));
  }
}
BENCHMARK(BM_TemplateFieldStep);
