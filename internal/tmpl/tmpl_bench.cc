// The engine on the templates of testdata/bench, which scripts/tmpl-bench
// also times with Go's text/template: parse and render of a 10 KB page, and
// a range over 1000 rows with two function calls each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "internal/json/json.h"
#include "internal/rt/slice.h"
#include "internal/tmpl/tmpl.h"

namespace {

// A file that cannot be opened reads as empty text.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Input {
  std::string text;
  rt::Any data;
};

// Pairs the .tmpl and .json files of one name, looked up under the working directory when the
// variable is unset. Data that does not decode ends the run.
Input Load(const std::string& name) {
  const char* src = std::getenv("YX_TEST_SOURCE_DIR");
  const std::string dir = std::string(src ? src : ".") + "/internal/tmpl/testdata/bench/";
  Input in{ReadFile(dir + name + ".tmpl"), {}};
  if (rt::error err = json::Unmarshal(rt::BytesOf(ReadFile(dir + name + ".json")), &in.data)) std::abort();
  return in;
}

const tmpl::FuncMap& Funcs() {
  static const tmpl::FuncMap funcs = {{"upper", rt::Func<std::string(std::string)>([](std::string s) {
                                         std::transform(s.begin(), s.end(), s.begin(),
                                                        [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
                                         return s;
                                       })}};
  return funcs;
}

void ParseAndRender10KB(benchmark::State& state) {
  const Input in = Load("page");
  // A fresh template each time puts set-up, function checks, parsing and the first freeze of the
  // set inside the timing; loading the input stays outside.
  for (auto _ : state) {
    rt::Ptr<tmpl::Template> t = tmpl::New("page");
    t->Funcs(Funcs());
    if (t->Parse(in.text)) std::abort();
    auto [out, err] = t->Execute(in.data);
    if (err) std::abort();
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(ParseAndRender10KB);

void Range1000RowsTwoCalls(benchmark::State& state) {
  const Input in = Load("rows");
  rt::Ptr<tmpl::Template> t = tmpl::New("rows");
  t->Funcs(Funcs());
  // Parsed once before timing starts. The first Execute freezes the set and later iterations reuse
  // that copy, so the loop measures rendering almost alone.
  if (t->Parse(in.text)) std::abort();
  for (auto _ : state) {
    auto [out, err] = t->Execute(in.data);
    if (err) std::abort();
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(Range1000RowsTwoCalls);

}  // namespace
