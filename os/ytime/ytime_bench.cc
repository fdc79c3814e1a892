// Letter formatting against strftime, and reading ISO text against cctz's
// own parser, on the same moment (StrToTime is to stay within twice
// cctz::parse's time).
#include <benchmark/benchmark.h>
#include <cctz/time_zone.h>

#include <ctime>

#include "os/ytime/ytime.h"

namespace {

constexpr std::int64_t kUnix = 1677805507;  // 2023-03-03 01:05:07 UTC

const ytime::Time& Moment() {
  static const ytime::Time t = ytime::NewFromTimeStamp(kUnix).ToLocation(ytime::UTCLocation());
  return t;
}

// Ten letters, each with a strftime equivalent.
void BM_Format(benchmark::State& state) {
  const ytime::Time& t = Moment();
  for (auto _ : state) benchmark::DoNotOptimize(t.Format("D, d M Y H:i:s A O T"));
}
BENCHMARK(BM_Format);

void BM_Strftime(benchmark::State& state) {
  const std::time_t unix = kUnix;
  for (auto _ : state) {
    std::tm tm;
    gmtime_r(&unix, &tm);
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S %p %z %Z", &tm);
    benchmark::DoNotOptimize(std::string(buf, n));
  }
}
BENCHMARK(BM_Strftime);

void BM_StrToTime(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ytime::StrToTime("2023-03-03T09:05:07.045+08:00"));
}
BENCHMARK(BM_StrToTime);

void BM_CctzParse(benchmark::State& state) {
  const cctz::time_zone utc = cctz::utc_time_zone();
  const std::string format = "%Y-%m-%dT%H:%M:%E*S%Ez";
  for (auto _ : state) {
    cctz::time_point<std::chrono::nanoseconds> tp;
    benchmark::DoNotOptimize(cctz::parse(format, "2023-03-03T09:05:07.045+08:00", utc, &tp));
    benchmark::DoNotOptimize(tp);
  }
}
BENCHMARK(BM_CctzParse);

// Without an offset the text is read in the local zone.
void BM_StrToTimeLocal(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ytime::StrToTime("2023-03-03 09:05:07"));
}
BENCHMARK(BM_StrToTimeLocal);

void BM_CctzParseLocal(benchmark::State& state) {
  const cctz::time_zone local = cctz::local_time_zone();
  const std::string format = "%Y-%m-%d %H:%M:%S";
  for (auto _ : state) {
    cctz::time_point<cctz::seconds> tp;
    benchmark::DoNotOptimize(cctz::parse(format, "2023-03-03 09:05:07", local, &tp));
    benchmark::DoNotOptimize(tp);
  }
}
BENCHMARK(BM_CctzParseLocal);

}  // namespace
