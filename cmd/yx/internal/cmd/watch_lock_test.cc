/*
 * Checks the age rule first as a pure function with fixed times, then the lock object against a
 * real file. The fixture points TMPDIR at the test's own folder, so a real run of the tool on the
 * same machine neither disturbs the tests nor is disturbed by them.
 */
#include "cmd/yx/internal/cmd/watch_lock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "internal/testutil/temp_folder.h"
#include "os/yfile/yfile.h"
#include "os/ytime/ytime.h"

namespace {

TEST(WatchLockAge, HeldOnlyByANonEmptyStampYoungerThanTheLimit) {
  // "abc" reads as 0, so its age is `now` itself: 5 is below the limit of 10 and holds, 10 is not.
  // "200" at 100 gives -100, which holds.
  const struct Case {
    const char* content;
    std::int64_t now;
    bool held;
  } cases[] = {
      {"", 100, false},  {"100", 100, true}, {"91", 100, true},  {"90", 100, false},
      {"200", 100, true}, {"abc", 5, true},   {"abc", 10, false}, {"abc", 1'700'000'000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cmd::IsWatchLockHeld(c.content, c.now, cmd::genServiceFileLockSeconds), c.held)
        << '"' << c.content << "\" at " << c.now;
  }
}

// The lock file lives in the test's own temporary folder.
class WatchLockFile : public testutil::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    const char* old = getenv("TMPDIR");
    old_tmpdir_ = old ? old : "";
    setenv("TMPDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    TempFolder::TearDown();
  }
  std::string old_tmpdir_;
};

TEST_F(WatchLockFile, TakenWithTheStampRemovedAfterAndAHeldLockLeftAlone) {
  const std::string path = At("yx.cli.gen.service.lock");
  ASSERT_EQ(cmd::flockFilePath(), path);
  {
    const std::int64_t before = ytime::Timestamp();
    cmd::WatchFileLock first(cmd::genServiceFileLockSeconds);
    ASSERT_FALSE(first.HeldByOther());
    const std::string stamp = Read(path);
    EXPECT_GE(std::stoll(stamp), before);
    {
      // The inner scope ends before the file is read again, so the comparison below covers the
      // second lock's destructor as well as its constructor.
      cmd::WatchFileLock second(cmd::genCtrlFileLockSeconds);
      EXPECT_TRUE(second.HeldByOther());
    }
    EXPECT_EQ(Read(path), stamp);
  }
  EXPECT_FALSE(yfile::Exists(path));
}

TEST_F(WatchLockFile, AStaleOrNonNumericStampIsTakenOver) {
  const std::string path = At("yx.cli.gen.service.lock");
  for (const char* stale : {"abc", "1000", ""}) {
    Write("yx.cli.gen.service.lock", stale);
    {
      cmd::WatchFileLock lock(cmd::genServiceFileLockSeconds);
      EXPECT_FALSE(lock.HeldByOther()) << stale;
      // Read while the lock is alive, since its destructor removes the file.
      EXPECT_NE(Read(path), stale);
    }
    EXPECT_FALSE(yfile::Exists(path)) << stale;
  }
}

}  // namespace
