// Whole-file writes and copies with a mode of their own, and the write
// that only creates.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/yfile/yfile.h"

namespace {

namespace fs = std::filesystem;

// A folder, with a umask that takes bits away from every mode below.
class ModeWrites : public testutil::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    // Masks group write and all rights of others: an ordinary create with 0666 would end as 0640,
    // and one with 0755 as 0750.
    saved_ = ::umask(027);
  }
  // The umask belongs to the whole process, so it is put back or later tests would create their
  // files under it.
  void TearDown() override {
    ::umask(saved_);
    TempFolder::TearDown();
  }

 private:
  mode_t saved_ = 0;
};

TEST_F(ModeWrites, FileGetsExactlyTheModeGiven) {
  const std::string src = Write("src", "copied");
  const std::string old = Write("old", "old content");
  // 0600 differs from the 0644 asked for below, so a write that kept the old mode would be caught.
  ASSERT_EQ(::chmod(old.c_str(), 0600), 0);
  struct Case {
    std::string name;
    std::function<rt::error(const std::string& path)> write;
    std::string content;
    unsigned mode;
  };
  // The folders new and only do not exist beforehand, so the writes must make them, while old is
  // replaced in place. PutBytesNew gets no mode here and is expected to use 0666. The temporary
  // strings behind BytesOf live until the call has returned.
  const Case cases[] = {
      {"new/put", [](const std::string& p) { return yfile::PutContents(p, "text", 0755); }, "text", 0755},
      {"old", [](const std::string& p) { return yfile::PutContents(p, "replaced", 0644); }, "replaced", 0644},
      {"bytes", [](const std::string& p) { return yfile::PutBytes(p, rt::BytesOf(std::string("b")), 0666); }, "b",
       0666},
      {"copy", [&](const std::string& p) { return yfile::CopyFile(src, p, 0750); }, "copied", 0750},
      {"only/new", [](const std::string& p) { return yfile::PutContentsNew(p, "made", 0604); }, "made", 0604},
      {"new/bytes", [](const std::string& p) { return yfile::PutBytesNew(p, rt::BytesOf(std::string("n"))); }, "n",
       0666},
  };
  for (const Case& c : cases) {
    const std::string path = At(c.name);
    EXPECT_EQ(c.write(path), nullptr) << c.name;
    EXPECT_EQ(Read(path), c.content) << c.name;
    EXPECT_EQ(ModeOf(path), c.mode) << c.name << ": the umask or the old mode took a part";
  }
  // The list covers the top level alone: new and only stand in it without the files inside them.
  EXPECT_EQ(Names(), (std::vector<std::string>{"bytes", "copy", "new", "old", "only", "src"})) << "a temporary left";
}

// Each name is taken by something different: a file, a link that leads nowhere and a folder.
TEST_F(ModeWrites, CreatingWriteRefusesWhatIsThere) {
  const std::string file = Write("file", "first");
  // A check that follows links would find nothing behind this one and go on, so it shows that the
  // link itself must count as present.
  fs::create_symlink(At("nowhere"), At("dangling"));
  fs::create_directories(At("folder"));
  struct Case {
    std::string name;
    std::string want;
  };
  // The text has two layers: the outer one names the file that exists, the inner one is the failed
  // create with its system error.
  const Case cases[] = {
      {"file", "file \"" + At("file") + "\" exists: create " + At("file") + ": file exists"},
      {"dangling", "file \"" + At("dangling") + "\" exists: create " + At("dangling") + ": file exists"},
      {"folder", "file \"" + At("folder") + "\" exists: create " + At("folder") + ": file exists"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testutil::ErrorText(yfile::PutContentsNew(At(c.name), "second", 0666)), c.want) << c.name;
  }
  EXPECT_EQ(Read(file), "first");
  EXPECT_FALSE(fs::exists(At("nowhere"))) << "written through the dangling link";
  EXPECT_EQ(Names(), (std::vector<std::string>{"dangling", "file", "folder"})) << "a temporary left";
}

// Of writers racing for one new path exactly one puts its file there.
TEST_F(ModeWrites, OneOfRacingCreatingWritesWins) {
  const std::string path = At("once");
  constexpr int kWriters = 8;
  std::atomic<int> won{0};
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    // i is copied because the loop changes it while the threads run; path and won can be taken by
    // reference, as the threads are joined before either goes away.
    writers.emplace_back([&, i] {
      // A null error means this writer won. Each writes 1000 copies of its own letter, so content
      // from two writers would show.
      if (!yfile::PutContentsNew(path, std::string(1000, static_cast<char>('a' + i)), 0644)) ++won;
    });
  }
  for (std::thread& w : writers) w.join();
  EXPECT_EQ(won.load(), 1);
  const std::string content = Read(path);
  // Whichever letter comes first must fill the whole file, since the winner is not known
  // beforehand.
  EXPECT_EQ(content, std::string(1000, content.at(0))) << "a mix of writers";
  EXPECT_EQ(Names(), (std::vector<std::string>{"once"})) << "a temporary left";
}

TEST(SelfPath, IsTheRunningProgram) {
  const std::string self = yfile::SelfPath();
  EXPECT_EQ(self, yfile::Abs(self)) << "not absolute";
  // This compares the files behind the two paths, not their spelling; /proc/self/exe is the link
  // Linux keeps to the running program.
  EXPECT_TRUE(fs::equivalent(self, "/proc/self/exe")) << self;
  EXPECT_EQ(yfile::SelfDir(), yfile::Dir(self));
}

}  // namespace
