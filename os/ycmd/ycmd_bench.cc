// One command line of five options: the framework's option parse of the
// internal command package against this package's parse with the command's
// declarations, alone and followed by what a run of a record command does
// with it (the parse that finds the command, the handler filling and
// validating the input record, the method call). Compare the times of one
// run as ratios.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "internal/command/command.h"
#include "os/ycmd/ycmd.h"
#include "util/ymeta/ymeta.h"

namespace {

struct cBuildInput {
  YX_RECORD(cBuildInput, "main");
  YX_EMBED(Meta, R"(name:"build")", ::ymeta::Meta);
  YX_FIELD(Path, R"(short:"p")", std::string);
  YX_FIELD(Output, R"(short:"o")", std::string);
  YX_FIELD(Arch, R"(short:"a")", std::string);
  YX_FIELD(Jobs, R"(short:"j" d:"1")", rt::Int);
  YX_FIELD(Verbose, R"(short:"v" orphan:"true")", bool) = false;
};
struct cBuildOutput {
  YX_RECORD(cBuildOutput, "main");
};
struct cBuild {
  YX_RECORD(cBuild, "main");
  YX_EMBED(Meta, R"(name:"build")", ::ymeta::Meta);
  rt::Result<rt::Ptr<cBuildOutput>> Build(const rt::Context&, cBuildInput in) {
    benchmark::DoNotOptimize(in.Jobs);
    return {nullptr, nullptr};
  }
  YX_METHOD(Build);
};

const std::vector<std::string>& Line() {
  static const auto* line = new std::vector<std::string>{
      "yx", "build", "-p", "src", "--output", "bin/app", "-a", "amd64", "--jobs", "4", "-v"};
  return *line;
}

const ycmd::Declarations& Declared() {
  static const auto* d = new ycmd::Declarations{
      {"Path,p", true}, {"Output,o", true}, {"Arch,a", true}, {"Jobs,j", true}, {"Verbose,v", false}};
  return *d;
}

void BM_InternalCommandParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(command::ParseUsingDefaultAlgorithm(Line()));
}
BENCHMARK(BM_InternalCommandParse);

void BM_ParseDeclared(benchmark::State& state) {
  const rt::Strings line(Line());
  for (auto _ : state) benchmark::DoNotOptimize(ycmd::ParseArgs(line, Declared()));
}
BENCHMARK(BM_ParseDeclared);

void BM_ParseAndDispatch(benchmark::State& state) {
  const rt::Strings line(Line());
  const rt::Ptr<ycmd::Command> cmd = ycmd::NewFromObject(cBuild{}).value;
  const rt::Context ctx = rt::Background();
  for (auto _ : state) {
    auto first = ycmd::ParseArgs(line, nullptr);
    benchmark::DoNotOptimize(first);
    auto [parser, err] = ycmd::ParseArgs(line, Declared());
    benchmark::DoNotOptimize(cmd->FuncWithValue(ctx, parser));
  }
}
BENCHMARK(BM_ParseAndDispatch);

}  // namespace
