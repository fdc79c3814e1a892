// One package exchange with an echoing peer: over a pooled connection,
// against dialling a new connection for every message.
#include <benchmark/benchmark.h>

#include "net/ytcp/test_listener.h"
#include "net/ytcp/ytcp.h"

namespace {

const std::string kMessage(256, 'm');

void BM_SendRecvPkgPooled(benchmark::State& state) {
  ytcp::testing::Listener echo(ytcp::testing::EchoPackages);
  for (auto _ : state) {
    auto [conn, err] = ytcp::NewPoolConn(echo.address());
    auto [reply, send_err] = conn->SendRecvPkg(kMessage);
    if (send_err || conn->Close()) state.SkipWithError("exchange failed");
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_SendRecvPkgPooled);

void BM_SendRecvPkgNewDial(benchmark::State& state) {
  ytcp::testing::Listener echo(ytcp::testing::EchoPackages);
  for (auto _ : state) {
    auto [conn, err] = ytcp::NewConn(echo.address());
    auto [reply, send_err] = conn->SendRecvPkg(kMessage);
    if (send_err || conn->Close()) state.SkipWithError("exchange failed");
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_SendRecvPkgNewDial);

}  // namespace
