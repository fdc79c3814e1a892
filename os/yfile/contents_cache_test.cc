#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/yfile/yfile.h"
#include "os/yfsnotify/yfsnotify.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An entry is dropped by a watch callback, on a task a busy machine can
// hold up: the waits for it are long.
constexpr std::chrono::minutes kEventLimit{1};

class CacheTest : public testutil::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    path_ = At("data.txt");
  }
  std::string path_;
};

// Writes text over the start of the file through a shared mapping: the
// content changes, but the host reports no change, so only a new read can
// show it.
void ChangeUnseen(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  void* map = ::mmap(nullptr, text.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(map, MAP_FAILED);
  std::memcpy(map, text.data(), text.size());
  ::munmap(map, text.size());
  ::close(fd);
}

TEST_F(CacheTest, ReadsWithinTheExpiryReadTheFileOnceAndAWriteDropsTheEntry) {
  ASSERT_EQ(yfile::PutContents(path_, "v1"), nullptr);
  EXPECT_EQ(yfile::GetContentsWithCache(path_), "v1");
  ChangeUnseen(path_, "v2");
  ASSERT_EQ(yfile::GetContents(path_), "v2");
  EXPECT_EQ(yfile::GetContentsWithCache(path_), "v1");
  // Every change drops the entry, also after the entry was loaded again.
  for (const std::string text : {"v3", "v4", "v5"}) {
    ASSERT_EQ(yfile::PutContents(path_, text), nullptr);
    EXPECT_TRUE(testutil::WaitFor([&] { return yfile::GetContentsWithCache(path_) == text; }, kEventLimit)) << text;
  }
}

// A thread that writes text into the named pipe at path once a reader has
// opened it.
std::thread WriteToPipe(const std::string& path, std::string text) {
  return std::thread([path, text] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    static_cast<void>(::write(fd, text.data(), text.size()));
    ::close(fd);
  });
}

// Reads the named pipe at path to its end, so a writer waiting for a reader
// goes on.
void DrainPipe(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  char buf[64];
  while (fd >= 0 && ::read(fd, buf, sizeof buf) > 0) {
  }
  ::close(fd);
}

TEST_F(CacheTest, AChangeWhileTheFileIsBeingReadDropsTheEntry) {
  // A named pipe is read until its writer closes it, so the write it
  // reads is a change made while it is being read.
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  std::thread first = WriteToPipe(path_, "x");
  EXPECT_EQ(yfile::GetContentsWithCache(path_, 1h), "x");
  first.join();
  std::thread second = WriteToPipe(path_, "y");
  const bool read_again = testutil::WaitFor([&] { return yfile::GetContentsWithCache(path_, 1h) == "y"; }, kEventLimit);
  if (!read_again) DrainPipe(path_);
  second.join();
  EXPECT_TRUE(read_again);
}

TEST_F(CacheTest, ReloadsAfterExpiryKeepOneWatchAndChangesStillDropTheEntry) {
  ASSERT_EQ(yfile::PutContents(path_, "r0"), nullptr);
  EXPECT_EQ(yfile::GetContentsWithCache(path_, 1ms), "r0");
  // Callback ids are handed out one after the other, so the ids of two
  // probes show how many callbacks were registered between them.
  const auto probe = [&] { return yfsnotify::Add(path_, [](const yfsnotify::EventPtr&) {}).callback->Id; };
  const rt::Int before = probe();
  for (const std::string text : {"r1", "r2", "r3"}) {
    ChangeUnseen(path_, text);
    EXPECT_TRUE(testutil::WaitFor([&] { return yfile::GetContentsWithCache(path_, 1ms) == text; }, kEventLimit)) << text;
  }
  EXPECT_EQ(probe(), before + 1);
  EXPECT_EQ(yfile::GetContentsWithCache(path_, 1h), "r3");
  ASSERT_EQ(yfile::PutContents(path_, "w1"), nullptr);
  EXPECT_TRUE(testutil::WaitFor([&] { return yfile::GetContentsWithCache(path_, 1h) == "w1"; }, kEventLimit));
}

TEST_F(CacheTest, AMissingFileStaysMissingForTheExpiryEvenAfterItIsCreated) {
  EXPECT_TRUE(yfile::GetBytesWithCache(path_, 1h).IsNil());
  ASSERT_EQ(yfile::PutContents(path_, "late"), nullptr);
  EXPECT_TRUE(yfile::GetBytesWithCache(path_, 1h).IsNil());
  EXPECT_EQ(yfile::GetContentsWithCache(path_, 1h), "");
  // An empty file is a value, not a missing one.
  const std::string empty = At("empty");
  ASSERT_EQ(yfile::PutContents(empty, ""), nullptr);
  const rt::Bytes bytes = yfile::GetBytesWithCache(empty, 1h);
  EXPECT_FALSE(bytes.IsNil());
  EXPECT_EQ(bytes.Len(), 0);
}

// The default expiry comes from yx.yfile.cache, read at first use.
TEST(CacheOption, Child) {
  if (!testutil::InChild("CacheOption.Child")) GTEST_SKIP() << "runs as a child of CacheOption.DefaultExpiry";
  const std::string path = std::getenv("CACHE_TEST_FILE");
  const std::string want = std::getenv("CACHE_TEST_WANT");
  ASSERT_EQ(yfile::PutContents(path, "old"), nullptr);
  EXPECT_EQ(yfile::GetContentsWithCache(path), "old");
  ChangeUnseen(path, "new");
  if (want == "new") {
    EXPECT_TRUE(testutil::WaitFor([&] { return yfile::GetContentsWithCache(path) == "new"; }, kEventLimit));
  } else {
    EXPECT_EQ(yfile::GetContentsWithCache(path), "old");
  }
}

TEST(CacheOption, DefaultExpiry) {
  const std::string dir = (fs::temp_directory_path() / "yfile_cache_option").string();
  fs::create_directories(dir);
  struct Case {
    std::string option;
    std::string want;  // what a read after an unseen change gives
  };
  const std::vector<Case> cases = {{"0", "old"}, {"1h30m", "old"}, {"5ms", "new"}};
  for (const Case& c : cases) {
    const std::string file = dir + "/file";
    const testutil::ChildRun run = testutil::RunThisTestInChild(
        "CacheOption.Child", {"YX_YFILE_CACHE=" + c.option, "CACHE_TEST_FILE=" + file, "CACHE_TEST_WANT=" + c.want});
    EXPECT_EQ(run.status, 0) << c.option << "\n" << run.output;
  }
  fs::remove_all(dir);
}

TEST(CacheOption, MalformedChild) {
  if (!testutil::InChild("CacheOption.MalformedChild")) GTEST_SKIP() << "runs as a child of CacheOption.Malformed";
  static_cast<void>(yfile::GetBytesWithCache("/nonexistent"));
}

TEST(CacheOption, MalformedEndsTheProgram) {
  const testutil::ChildRun run = testutil::RunThisTestInChild("CacheOption.MalformedChild", {"YX_YFILE_CACHE=abc"},
                                                               {"--gtest_catch_exceptions=0"});
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(R"(error parsing string "abc" to time duration: time: invalid duration "abc")"),
            std::string::npos)
      << run.output;
}

}  // namespace
