// `yx gen pb` over 50 proto files, each with a service, against the floor
// of the same work: the same protoc command lines run by a script
// (gen_pb_bench_floor.sh). Both run in one GOPATH-mode project, after a
// first run has written the controllers, as a developer's reruns do.
// Report the counter "ratio".
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "cmd/yx/internal/yxtest/yxtest.h"

namespace {

constexpr int kProtoFiles = 50;

std::string Proto(int i) {
  const std::string n = std::to_string(i);
  return "syntax = \"proto3\";\n\npackage svc" + n + ".v1;\n\noption go_package = \"demo/api/svc" + n + "/v1\";\n\n" +
         "service Svc" + n + " {\n  rpc Get (GetReq) returns (GetRes);\n  rpc List (GetReq) returns (stream GetRes);\n}\n\n" +
         "message GetReq {\n  // v: required\n  int64 id = 1; // dc: the id\n  string name = 2; // the name\n}\n\n" +
         "message GetRes {\n  string name = 1;\n  repeated string tags = 2; // tags: list\n}\n";
}

struct Project {
  yxtest::Sandbox box;
  std::string dir;
  bool ready = true;

  Project() {
    for (const char* tool : {"protoc", "protoc-gen-go", "protoc-gen-go-grpc"}) ready = ready && box.Link(tool);
    // The floor script's find and sort.
    box.path.push_back("/usr/bin");
    box.path.push_back("/bin");
    dir = box.UseGopath() + "/demo";
    box.dir = dir;
    for (int i = 0; i < kProtoFiles; ++i) {
      box.Write(dir + "/manifest/protobuf/svc" + std::to_string(i) + "/v1/svc.proto", Proto(i));
    }
    (void)box.Folder("gopath/src/demo/api");
    (void)box.Folder("gopath/src/demo/internal/controller");
    ready = ready && box.Yx({"gen", "pb"}).status == 0;
  }
};

Project& Shared() {
  static Project* project = new Project();
  return *project;
}

// Each iteration runs the floor and then `yx gen pb`, so that both meet
// the same load of a shared machine; the counters give each one's mean
// time and the ratio of the sums.
void BM_GenPbAgainstProtocAlone(benchmark::State& state) {
  Project& p = Shared();
  if (!p.ready) return state.SkipWithError("protoc and its Go plug-ins are needed");
  const std::string script = YX_SOURCE_ROOT "/cmd/yx/internal/cmd/gen_pb_bench_floor.sh";
  using Clock = std::chrono::steady_clock;
  Clock::duration floor{}, yx{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (p.box.Exec("/bin/sh", {script, p.dir + "/manifest/protobuf", p.dir + "/api"}).status != 0) {
      return state.SkipWithError("the floor script failed");
    }
    const Clock::time_point middle = Clock::now();
    if (p.box.Yx({"gen", "pb"}).status != 0) return state.SkipWithError("yx gen pb failed");
    floor += middle - start;
    yx += Clock::now() - middle;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["floor_ms"] = std::chrono::duration<double, std::milli>(floor).count() / n;
  state.counters["yx_ms"] = std::chrono::duration<double, std::milli>(yx).count() / n;
  state.counters["ratio"] = std::chrono::duration<double>(yx).count() / std::chrono::duration<double>(floor).count();
}
BENCHMARK(BM_GenPbAgainstProtocAlone)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
