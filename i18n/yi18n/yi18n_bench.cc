// Translate of a 1 KB text holding 10 placeholders on a loaded manager,
// against the baseline of a hand-written loop that replaces the same
// placeholders from a std::unordered_map. Compare the two times.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "i18n/yi18n/yi18n.h"

namespace {

constexpr int kKeys = 100;
constexpr int kPlaceholders = 10;
constexpr std::size_t kTextSize = 1024;

std::string Key(int i) { return "key" + std::to_string(i); }
std::string Text(int i) { return "translated text " + std::to_string(i); }

// 1 KB of prose with kPlaceholders placeholders spread evenly.
std::string Content() {
  // 1024 / 10 - 8 = 94 filler characters, the 8 leaving room for a placeholder such as "{#key14}".
  const std::size_t gap = kTextSize / kPlaceholders - 8;
  std::string text;
  for (int i = 0; i < kPlaceholders; ++i) {
    // The keys are 0, 7, ... 63, all below kKeys, so each one has a text.
    text += std::string(gap, 'x') + "{#" + Key(i * 7) + "}";
  }
  // key0 and key7 are one character shorter than the rest, so the loop yields 1018 bytes and 6
  // dots fill up the size.
  text.resize(kTextSize, '.');
  return text;
}

// A folder holding en.json with kKeys keys, removed at the end.
class Folder {
 public:
  Folder() {
    // mkdtemp writes the final name over the X's, so it needs a buffer of its own that it may
    // change.
    std::string pattern = (std::filesystem::temp_directory_path() / "yi18n_bench_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    // Closed when the constructor returns, so the file is complete before a manager reads it.
    std::ofstream out(path_ / "en.json");
    out << "{";
    for (int i = 0; i < kKeys; ++i) out << (i ? "," : "") << '"' << Key(i) << "\":\"" << Text(i) << '"';
    out << "}";
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

void BM_Translate(benchmark::State& state) {
  Folder folder;
  // Language is left empty and becomes "en", which matches en.json.
  rt::Ptr<yi18n::Manager> m = yi18n::New({.Path = folder.Path()});
  const rt::Context ctx = rt::Background();
  const std::string content = Content();
  // This first call also loads the file, which keeps the reading out of the timed loop.
  if (m->T(ctx, content).find("{#") != std::string::npos) state.SkipWithError("not translated");
  for (auto _ : state) benchmark::DoNotOptimize(m->Translate(ctx, content));
}
BENCHMARK(BM_Translate);

std::string ReplaceLoop(const std::string& text, const std::unordered_map<std::string, std::string>& texts) {
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = text.find("{#", pos);
    if (open == std::string::npos) break;
    // Starting at open + 3 demands a key of at least one character, as Translate does.
    const std::size_t close = text.find('}', open + 3);
    if (close == std::string::npos) break;
    out.append(text, pos, open - pos);
    const auto it = texts.find(text.substr(open + 2, close - open - 2));
    if (it != texts.end()) {
      out += it->second;
    } else {
      out.append(text, open, close + 1 - open);
    }
    // Continues behind the right delimiter, so inserted texts are not searched again.
    pos = close + 1;
  }
  out.append(text, pos);
  return out;
}

void BM_HandWrittenLoop(benchmark::State& state) {
  std::unordered_map<std::string, std::string> texts;
  for (int i = 0; i < kKeys; ++i) texts[Key(i)] = Text(i);
  const std::string content = Content();
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceLoop(content, texts));
}
BENCHMARK(BM_HandWrittenLoop);

}  // namespace
