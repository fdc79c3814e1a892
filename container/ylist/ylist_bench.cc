// PushBack then PopFront of a batch, against std::list as the baseline.
#include <list>

#include <benchmark/benchmark.h>

#include "container/ylist/ylist.h"

namespace {

constexpr int kBatch = 1000;

// Safe picks a List with or without a working lock, so the two runs differ by the cost of locking.
template <bool Safe>
void BM_ListPushBackPopFront(benchmark::State& state) {
  rt::Ptr<ylist::List> l = ylist::New(Safe);
  for (auto _ : state) {
    // The returned element is dropped at once, but making and releasing its handle is part of the
    // time.
    for (int i = 0; i < kBatch; ++i) (void)l->PushBack(i);
    // Drains what was pushed, so each iteration starts from an empty list.
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(l->PopFront());
  }
  // One item is a push together with its pop.
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ListPushBackPopFront<false>)->Name("ylist/PushBackPopFront/unsafe");
BENCHMARK(BM_ListPushBackPopFront<true>)->Name("ylist/PushBackPopFront/safe");

// The batch forms hand out no elements.
void BM_ListPushBacksPopFronts(benchmark::State& state) {
  rt::AnyList values = rt::AnyList::Make(kBatch);
  // Filled once outside the timed loop.
  for (int i = 0; i < kBatch; ++i) values[i] = i;
  rt::Ptr<ylist::List> l = ylist::New();
  for (auto _ : state) {
    l->PushBacks(values);
    // Takes the whole batch under one lock call, leaving the list empty for the next iteration.
    benchmark::DoNotOptimize(l->PopFronts(kBatch));
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ListPushBacksPopFronts)->Name("ylist/PushBacksPopFronts/unsafe");

void BM_StdListPushBackPopFront(benchmark::State& state) {
  std::list<rt::Any> l;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) l.push_back(i);
    for (int i = 0; i < kBatch; ++i) {
      // Reads the front in place; pop_front then destroys it without handing the value out, as
      // List::PopFront does.
      benchmark::DoNotOptimize(l.front());
      l.pop_front();
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_StdListPushBackPopFront)->Name("std::list/PushBackPopFront");

}  // namespace
