// Parsing once, re-reading after a change on disk, and custom text.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/testutil/testutil.h"
#include "os/ycfg/fixture_test.h"
#include "os/ycfg/ycfg.h"
#include "os/yfsnotify/yfsnotify.h"

namespace ycfg::testing {
namespace {

using Parse = Folder;

// The id the file watcher gives the next callback: callbacks ids count up
// from 1 in the process, so the ids of two probes tell how many callbacks
// were registered in between.
rt::Int NextCallbackId(const std::string& folder) {
  auto [callback, err] = yfsnotify::Add(folder, [](const yfsnotify::EventPtr&) {}, false);
  EXPECT_EQ(err, nullptr);
  rt::Int id = callback ? callback->Id : rt::Int(0);
  EXPECT_EQ(yfsnotify::Remove(folder), nullptr);
  return id;
}

// Replaces the file's content in place (one write event).
void Rewrite(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::trunc);
  out << content;
}

TEST_F(Parse, ParsedOnceUntilTheFileChanges) {
  const std::string path = Write("config.yaml", "a: 1\n");
  auto adapter = FileAdapter();
  EXPECT_EQ(Text(*adapter, "a"), "1");
  // A value set in memory stays: nothing is parsed again.
  ASSERT_EQ(adapter->Set("a", 5), nullptr);
  EXPECT_EQ(Text(*adapter, "a"), "5");

  Rewrite(path, "a: 2\n");
  EXPECT_TRUE(testutil::WaitFor([&] { return Text(*adapter, "a") == "2"; }, std::chrono::minutes(1)));
  ASSERT_EQ(adapter->Set("a", 6), nullptr);
  EXPECT_EQ(Text(*adapter, "a"), "6");

  // Every change is seen, not only the first.
  Rewrite(path, "a: 3\n");
  EXPECT_TRUE(testutil::WaitFor([&] { return Text(*adapter, "a") == "3"; }, std::chrono::minutes(1)));
}

TEST_F(Parse, OneWatchCallbackPerFileWhateverTheReparses) {
  const std::string path = Write("config.yaml", "a: 1\n");
  const std::string probe = At("probe");
  std::filesystem::create_directories(probe);
  auto adapter = FileAdapter();
  const rt::Int before = NextCallbackId(probe);
  EXPECT_EQ(Text(*adapter, "a"), "1");
  for (int i = 0; i < 5; ++i) {
    adapter->Clear();
    EXPECT_EQ(Text(*adapter, "a"), "1");
  }
  // The first parse's callback and the second probe.
  EXPECT_EQ(NextCallbackId(probe), before + 2);

  // The change is seen once and the callback is made again on the next
  // parse, once.
  Rewrite(path, "a: 2\n");
  EXPECT_TRUE(testutil::WaitFor([&] { return Text(*adapter, "a") == "2"; }, std::chrono::minutes(1)));
  const rt::Int after = NextCallbackId(probe);
  for (int i = 0; i < 5; ++i) {
    adapter->Clear();
    EXPECT_EQ(Text(*adapter, "a"), "2");
  }
  EXPECT_EQ(NextCallbackId(probe), after + 1);
}

TEST_F(Parse, ReadsFromManyTasksWhileTheFileChangesAndIsDropped) {
  const std::string path = Write("config.yaml", "a: 0\n");
  auto adapter = FileAdapter();
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (!stop) {
        const std::string v = Text(*adapter, "a");
        if (v.empty() || v.starts_with("error")) ++failures;
      }
    });
  }
  for (int i = 1; i <= 20; ++i) {
    Rewrite(path + ".new", "a: " + std::to_string(i) + "\n");
    std::filesystem::rename(path + ".new", path);
    adapter->Clear();
  }
  EXPECT_TRUE(testutil::WaitFor([&] { return Text(*adapter, "a") == "20"; }, std::chrono::minutes(1)));
  stop = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(failures, 0);
}

TEST_F(Parse, LoadFailuresNameTheFile) {
  const std::string path = Write("config.json", "{\"a\": ");
  auto adapter = FileAdapter();
  auto [value, err] = adapter->Get(ctx_, "a");
  EXPECT_TRUE(value.IsNil());
  EXPECT_TRUE(testutil::ErrorText(err).starts_with("load config file \"" + path + "\" failed: ")) << err->Error();
  // Nothing half-made is kept: the mended file is read.
  Rewrite(path, R"({"a": 1})");
  EXPECT_TRUE(testutil::WaitFor([&] { return Text(*adapter, "a") == "1"; }, std::chrono::minutes(1)));
}

TEST_F(Parse, DataGetAndEmptyPatterns) {
  Write("config.toml", "[a]\nb = \"x\"\n");
  auto adapter = FileAdapter();
  auto [data, err] = adapter->Data(ctx_);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(rt::Sprint(data), "map[a:map[b:x]]");
  EXPECT_EQ(Text(*adapter, ""), "<nil>");
  EXPECT_EQ(Text(*adapter, "a.missing"), "<nil>");
  EXPECT_EQ(Text(*adapter, "."), "{\"a\":{\"b\":\"x\"}}");
  EXPECT_EQ(adapter->MustGet(ctx_, "a.b").String(), "x");

  auto missing = FileAdapter("nothing_here");
  auto [none, nerr] = missing->Data(ctx_);
  EXPECT_EQ(yerror::Code(nerr), ycode::CodeNotFound);
  EXPECT_FALSE(missing->Available(ctx_));
  EXPECT_NE(testutil::PanicText([&] { (void)missing->MustGet(ctx_, "a"); }), "");
}

// Custom text acts on the named objects, so these tests use their own.
using Content = Folder;

rt::Ptr<AdapterFile> FileAdapterOf(const rt::Ptr<Config>& config) {
  return rt::Ptr<AdapterFile>(std::dynamic_pointer_cast<AdapterFile>(config->GetAdapter().shared()));
}

TEST_F(Content, CustomTextComesBeforeTheFile) {
  Write("content_a.toml", "a = \"file\"\n");
  rt::Ptr<Config> config = Instance("content_a");
  rt::Ptr<AdapterFile> adapter = FileAdapterOf(config);
  ASSERT_TRUE(adapter);
  EXPECT_EQ(adapter->GetFileName(), "content_a");
  ASSERT_EQ(adapter->SetPath(dir_.string()), nullptr);
  EXPECT_EQ(config->MustGet(ctx_, "a").String(), "file");

  adapter->SetContent("a: custom", "content_a");
  EXPECT_EQ(adapter->GetContent("content_a"), "a: custom");
  EXPECT_EQ(config->MustGet(ctx_, "a").String(), "custom");

  // Removing another name's text drops nothing.
  ASSERT_EQ(adapter->Set("a", "in memory"), nullptr);
  adapter->RemoveContent("content_other");
  EXPECT_EQ(config->MustGet(ctx_, "a").String(), "in memory");

  adapter->RemoveContent("content_a");
  EXPECT_EQ(adapter->GetContent("content_a"), "");
  EXPECT_EQ(config->MustGet(ctx_, "a").String(), "file");

  adapter->SetContent("a: again", "content_a");
  EXPECT_EQ(config->MustGet(ctx_, "a").String(), "again");
  adapter->ClearContent();
  EXPECT_EQ(config->MustGet(ctx_, "a").String(), "file");
}

TEST_F(Content, CustomTextAloneMakesAConfiguration) {
  rt::Ptr<Config> config = Instance("content_b");
  rt::Ptr<AdapterFile> adapter = FileAdapterOf(config);
  ASSERT_EQ(adapter->SetPath(dir_.string()), nullptr);
  EXPECT_FALSE(config->Available(ctx_));
  adapter->SetContent(R"({"a": {"b": 7}})", "content_b");
  EXPECT_TRUE(config->Available(ctx_));
  EXPECT_TRUE(adapter->Available(ctx_, "content_b"));
  EXPECT_EQ(config->MustGet(ctx_, "a.b").Int(), 7);

  adapter->SetContent("{\"a\": ", "content_b");
  auto [value, err] = config->Get(ctx_, "a");
  EXPECT_TRUE(value.IsNil());
  EXPECT_TRUE(testutil::ErrorText(err).starts_with("load configuration failed: ")) << testutil::ErrorText(err);
  adapter->ClearContent();
  EXPECT_FALSE(config->Available(ctx_));
}

}  // namespace
}  // namespace ycfg::testing
