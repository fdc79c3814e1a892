// A view's rendering against the engine alone: 10000 renders of a cached
// template file through Parse, against 10000 executions of the same text
// parsed once with the same functions and variables; and ParseContent of
// a 10 KB text, against executing that text parsed once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "os/yview/builtin_funcs.h"
#include "os/yview/yview.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRenders = 10000;

constexpr std::string_view kPage =
    "<h1>{{.title}}</h1>\n<ul>{{range .items}}<li>{{. | toupper}}</li>{{end}}</ul>\n"
    "<p>{{.YX.version}} {{substr 0 5 .title}}</p>\n";

// A folder holding page.html, removed at exit.
class PageFolder {
 public:
  PageFolder() {
    std::string name = (fs::temp_directory_path() / "yview_bench_XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    path_ = name;
    std::ofstream(path_ / "page.html") << kPage;
  }
  ~PageFolder() { fs::remove_all(path_); }
  std::string Path() const { return path_.string(); }

 private:
  fs::path path_;
};

rt::AnyMap Params() { return rt::AnyMap{{"title", "Views and pages"}, {"items", rt::AnyList{"a", "b", "c", "d"}}}; }

// Ten kilobytes of text with an action in every line.
std::string TenKilobytes() {
  std::string text;
  while (text.size() < 10 * 1024) text += "line of the page with {{.title}} in it and a little more text\n";
  return text;
}

// The engine alone: text parsed once, executed with the view's variables.
void ExecuteDirectly(benchmark::State& state, std::string_view text) {
  rt::Ptr<tmpl::Template> t = tmpl::New("page");
  t->Funcs(yview::BuiltInFuncs([](const std::string&, const rt::AnyMap&) { return rt::Result<std::string>{}; }));
  if (t->Parse(text)) {
    state.SkipWithError("parse failed");
    return;
  }
  rt::AnyMap data = Params();
  data.Set("YX", rt::AnyMap{{"version", std::string("v2.5.0")}});
  for (auto _ : state) {
    for (int i = 0; i < kRenders; ++i) {
      auto [out, err] = t->Execute(data);
      benchmark::DoNotOptimize(out);
    }
  }
}

void BM_ViewParseCachedFile(benchmark::State& state) {
  static const PageFolder folder;
  rt::Ptr<yview::View> view = yview::New(folder.Path());
  const rt::Context ctx = rt::Background();
  const rt::AnyMap params = Params();
  if (view->Parse(ctx, "page.html", params).err) {
    state.SkipWithError("render failed");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < kRenders; ++i) {
      auto [out, err] = view->Parse(ctx, "page.html", params);
      benchmark::DoNotOptimize(out);
    }
  }
}
BENCHMARK(BM_ViewParseCachedFile)->Unit(benchmark::kMillisecond);

void BM_EngineExecutePage(benchmark::State& state) { ExecuteDirectly(state, kPage); }
BENCHMARK(BM_EngineExecutePage)->Unit(benchmark::kMillisecond);

void BM_ViewParseContent10KB(benchmark::State& state) {
  static const PageFolder folder;
  rt::Ptr<yview::View> view = yview::New(folder.Path());
  const rt::Context ctx = rt::Background();
  const std::string text = TenKilobytes();
  const rt::AnyMap params = Params();
  for (auto _ : state) {
    for (int i = 0; i < kRenders; ++i) {
      auto [out, err] = view->ParseContent(ctx, text, params);
      benchmark::DoNotOptimize(out);
    }
  }
}
BENCHMARK(BM_ViewParseContent10KB)->Unit(benchmark::kMillisecond);

void BM_EngineExecute10KB(benchmark::State& state) { ExecuteDirectly(state, TenKilobytes()); }
BENCHMARK(BM_EngineExecute10KB)->Unit(benchmark::kMillisecond);

}  // namespace
