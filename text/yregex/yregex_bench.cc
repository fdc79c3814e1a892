// IsMatchString through the pattern cache against RE2 objects held by the
// caller, from one thread and from eight at once: with one pattern used again
// and again, and with a rotation through several patterns.

#include <benchmark/benchmark.h>
#include <re2/re2.h>

#include <memory>
#include <string>
#include <vector>

#include "text/yregex/yregex.h"

namespace {

constexpr std::string_view kPattern = R"(^[a-z]+_(\d+)@example\.(com|org)$)";
constexpr std::string_view kText = "user_12345@example.org";
constexpr int kRotation = 16;

re2::StringPiece Piece(std::string_view s) { return re2::StringPiece(s.data(), s.size()); }

// kRotation patterns in the form of kPattern, each with a host of its own,
// and a text that the pattern of the same index matches.
struct Rotation {
  std::vector<std::string> patterns, texts;
  std::vector<std::unique_ptr<re2::RE2>> held;
};

const Rotation& TheRotation() {
  static const Rotation* rotation = [] {
    auto* r = new Rotation();
    for (int i = 0; i < kRotation; ++i) {
      const std::string host = "host" + std::to_string(i);
      r->patterns.push_back(R"(^[a-z]+_(\d+)@)" + host + R"(\.(com|org)$)");
      r->texts.push_back("user_12345@" + host + ".org");
      r->held.push_back(std::make_unique<re2::RE2>(Piece(r->patterns.back())));
    }
    return r;
  }();
  return *rotation;
}

void BM_HeldRE2(benchmark::State& state) {
  static const re2::RE2 re{Piece(kPattern)};
  const re2::StringPiece text = Piece(kText);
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

void BM_HeldRE2Rotation(benchmark::State& state) {
  const Rotation& r = TheRotation();
  int i = 0;
  for (auto _ : state) {
    const re2::StringPiece text = Piece(r.texts[i]);
    benchmark::DoNotOptimize(r.held[i]->Match(text, 0, text.size(), re2::RE2::UNANCHORED, nullptr, 0));
    i = (i + 1) % kRotation;
  }
}
BENCHMARK(BM_HeldRE2Rotation)->Threads(1)->Threads(8);

void BM_CachedRotation(benchmark::State& state) {
  const Rotation& r = TheRotation();
  for (int i = 0; i < kRotation; ++i) yregex::IsMatchString(r.patterns[i], r.texts[i]);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(yregex::IsMatchString(r.patterns[i], r.texts[i]));
    i = (i + 1) % kRotation;
  }
}
BENCHMARK(BM_CachedRotation)->Threads(1)->Threads(8);

}  // namespace
