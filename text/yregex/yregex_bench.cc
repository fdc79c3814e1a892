// IsMatchString through the shared pattern cache against an RE2 object held
// by the caller, from one thread and from eight at once.

#include <benchmark/benchmark.h>
#include <re2/re2.h>

#include "text/yregex/yregex.h"

namespace {

constexpr std::string_view kPattern = R"(^[a-z]+_(\d+)@example\.(com|org)$)";
constexpr std::string_view kText = "user_12345@example.org";

void BM_HeldRE2(benchmark::State& state) {
  static const re2::RE2 re{re2::StringPiece(kPattern.data(), kPattern.size())};
  const re2::StringPiece text(kText.data(), kText.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(re.Match(text, 0, text.size(), re2::RE2::UNANCHORED, nullptr, 0));
  }
}
BENCHMARK(BM_HeldRE2)->Threads(1)->Threads(8);

void BM_CachedIsMatchString(benchmark::State& state) {
  yregex::IsMatchString(kPattern, kText);  // the cache holds the pattern before timing starts
  for (auto _ : state) benchmark::DoNotOptimize(yregex::IsMatchString(kPattern, kText));
}
BENCHMARK(BM_CachedIsMatchString)->Threads(1)->Threads(8);

}  // namespace
