// The map handle's table against std::unordered_map, the baseline, with
// text keys and Any values (Go's map[string]interface {}): building a map of
// n entries, finding every key, and a range over all entries. Read each
// result as the ratio Map/UnorderedMap for the same operation and n.
#include <benchmark/benchmark.h>

#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "internal/rt/typeof.h"

namespace {

// Keys the length of typical member names.
const std::vector<std::string>& Keys(std::size_t n) {
  static std::vector<std::string> keys;
  while (keys.size() < n) keys.push_back("member_" + std::to_string(keys.size() * 7919));
  return keys;
}

using UnorderedMap = std::unordered_map<std::string, rt::Any>;
using Map = rt::AnyMap;

// Map's own operations, and those of std::unordered_map and its likes.
template <class Table>
void Put(Table& m, const std::string& k, rt::Any v) {
  if constexpr (std::is_same_v<Table, Map>) {
    m.Set(k, std::move(v));
  } else {
    m.insert_or_assign(k, std::move(v));
  }
}
template <class Table>
const rt::Any* Lookup(const Table& m, const std::string& k) {
  if constexpr (std::is_same_v<Table, Map>) {
    return m.Find(k);
  } else {
    auto it = m.find(k);
    return it == m.end() ? nullptr : &it->second;
  }
}
template <class Table>
Table Empty() {
  if constexpr (std::is_same_v<Table, Map>) {
    return Map::Make();
  } else {
    return Table();
  }
}

template <class Table>
Table Filled(std::size_t n) {
  Table m = Empty<Table>();
  for (std::size_t i = 0; i < n; ++i) Put(m, Keys(n)[i], rt::Any(static_cast<double>(i)));
  return m;
}

template <class Table>
void Insert(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string>& keys = Keys(n);
  for (auto _ : state) {
    Table m = Empty<Table>();
    for (std::size_t i = 0; i < n; ++i) Put(m, keys[i], rt::Any(1.5));
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

template <class Table>
void Find(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string>& keys = Keys(n);
  const Table m = Filled<Table>(n);
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) benchmark::DoNotOptimize(Lookup(m, keys[i]));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

template <class Table>
void Iterate(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Table m = Filled<Table>(n);
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const auto& [k, v] : m) bytes += k.size() + (v.IsNil() ? 0 : 1);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

#define YX_MAP_BENCH(Op)                                                    \
  BENCHMARK_TEMPLATE(Op, UnorderedMap)->RangeMultiplier(10)->Range(10, 10000); \
  BENCHMARK_TEMPLATE(Op, Map)->RangeMultiplier(10)->Range(10, 10000);
YX_MAP_BENCH(Insert)
YX_MAP_BENCH(Find)
YX_MAP_BENCH(Iterate)
#undef YX_MAP_BENCH

}  // namespace
