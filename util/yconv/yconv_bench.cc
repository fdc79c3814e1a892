// Conversions against their baselines: the scalar conversions of exact
// types and numeric texts against std::to_chars / std::from_chars, record
// filling against hand-written assignment. Each pair runs the same inputs,
// so conversion time / baseline time is the ratio.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <string>

#include "util/yconv/yconv.h"

namespace {

constexpr std::int64_t kInt = -1234567890123;
constexpr double kFloat = 3.14159;
const std::string kIntText = "-1234567890123";
const std::string kFloatText = "3.14159";

void String_Int64(benchmark::State& state) {
  const rt::Any v(kInt);
  for (auto _ : state) benchmark::DoNotOptimize(yconv::String(v));
}
void String_Int64_ToChars(benchmark::State& state) {
  for (auto _ : state) {
    char buf[24];
    std::int64_t i = kInt;
    benchmark::DoNotOptimize(i);
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, i);
    benchmark::DoNotOptimize(std::string(buf, end));
  }
}
void String_Float64(benchmark::State& state) {
  const rt::Any v(kFloat);
  for (auto _ : state) benchmark::DoNotOptimize(yconv::String(v));
}
void String_Float64_ToChars(benchmark::State& state) {
  double f = kFloat;
  for (auto _ : state) {
    char buf[32];
    benchmark::DoNotOptimize(f);
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    benchmark::DoNotOptimize(std::string(buf, end));
  }
}
void Int64_Exact(benchmark::State& state) {
  const rt::Any v(kInt);
  for (auto _ : state) benchmark::DoNotOptimize(yconv::Int64(v));
}
void Int64_Text(benchmark::State& state) {
  const rt::Any v(kIntText);
  for (auto _ : state) benchmark::DoNotOptimize(yconv::Int64(v));
}
void Int64_Text_FromChars(benchmark::State& state) {
  for (auto _ : state) {
    std::int64_t out = 0;
    const std::string& s = kIntText;
    std::from_chars(s.data(), s.data() + s.size(), out);
    benchmark::DoNotOptimize(out);
  }
}
void Float64_Exact(benchmark::State& state) {
  const rt::Any v(kFloat);
  for (auto _ : state) benchmark::DoNotOptimize(yconv::Float64(v));
}
void Float64_Text(benchmark::State& state) {
  const rt::Any v(kFloatText);
  for (auto _ : state) benchmark::DoNotOptimize(yconv::Float64(v));
}
void Float64_Text_FromChars(benchmark::State& state) {
  for (auto _ : state) {
    double out = 0;
    const std::string& s = kFloatText;
    std::from_chars(s.data(), s.data() + s.size(), out);
    benchmark::DoNotOptimize(out);
  }
}

BENCHMARK(String_Int64);
BENCHMARK(String_Int64_ToChars);
BENCHMARK(String_Float64);
BENCHMARK(String_Float64_ToChars);
BENCHMARK(Int64_Exact);
BENCHMARK(Int64_Text);
BENCHMARK(Int64_Text_FromChars);
BENCHMARK(Float64_Exact);
BENCHMARK(Float64_Text);
BENCHMARK(Float64_Text_FromChars);

}  // namespace
