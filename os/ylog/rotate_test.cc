// Rotation of log files on a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <atomic>
#include <regex>

#include "encoding/ycompress/ycompress.h"
#include "internal/rt/context.h"
#include "internal/testutil/temp_folder.h"
#include "internal/testutil/testutil.h"
#include "os/yfile/yfile.h"
#include "os/ylog/clock.h"
#include "os/ylog/ylog.h"
#include "os/ytime/ytime.h"

namespace {

class Rotation : public testutil::TempFolder {
 protected:
  void TearDown() override {
    ylog::clock::Set(nullptr);
    testutil::TempFolder::TearDown();
  }

  // A logger writing headerless lines only to the file "app.log" in logs/.
  rt::Ptr<ylog::Logger> NewLogger(rt::AnyMap settings) {
    settings.Set("path", At("logs"));
    settings.Set("file", "app.log");
    settings.Set("stdout", false);
    settings.Set("header", false);
    if (!settings.Contains("rotateCheckInterval")) settings.Set("rotateCheckInterval", "1h");
    rt::Ptr<ylog::Logger> log = ylog::New();
    EXPECT_EQ(log->SetConfigWithMap(settings), nullptr);
    return log;
  }

  // Sets the modification time of path age before now.
  static void Age(const std::string& path, std::chrono::seconds age) {
    const std::time_t t = std::time(nullptr) - age.count();
    const utimbuf times{t, t};
    ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
  }

  std::vector<std::string> Backups() const {
    std::vector<std::string> out;
    for (const std::string& name : Names("logs")) {
      if (name != "app.log") out.push_back(name);
    }
    return out;
  }
};

constexpr rt::Int kMoreThanOneLine = 30;

TEST_F(Rotation, BySizeWithoutBackupsRemovesTheFile) {
  rt::Ptr<ylog::Logger> log = NewLogger({{"rotateSize", kMoreThanOneLine}});
  const std::string file = At("logs/app.log");
  log->Print(rt::Background(), std::string(40, 'a'));
  EXPECT_EQ(Read(file), std::string(40, 'a') + "\n");  // not larger before this line
  log->Print(rt::Background(), "b");                     // appended, then the file goes
  EXPECT_FALSE(yfile::Exists(file));
  log->Print(rt::Background(), "c");
  EXPECT_EQ(Read(file), "c\n");
  EXPECT_TRUE(Backups().empty());
}

TEST_F(Rotation, BySizeKeepsNamedBackups) {
  rt::Ptr<ylog::Logger> log = NewLogger({{"rotateSize", kMoreThanOneLine}, {"rotateBackupLimit", 10}});
  for (int i = 0; i < 3; ++i) {
    log->Print(rt::Background(), std::string(40, 'a' + i));
    log->Print(rt::Background(), i);
  }
  const std::vector<std::string> backups = Backups();
  ASSERT_EQ(backups.size(), 3u);
  for (const std::string& b : backups) EXPECT_TRUE(std::regex_match(b, std::regex(R"(app\.\d{20}\.log)"))) << b;
  EXPECT_EQ(Read(At("logs/" + backups[0])), std::string(40, 'a') + "\n0\n");
  EXPECT_FALSE(yfile::Exists(At("logs/app.log")));
}

// 2024-01-02 10:13:01.899 and 2 microseconds, local time; after the third
// reading one microsecond later.
std::atomic<int> readings{0};
ytime::StdTime FixedClock() {
  const ytime::StdTime t = ytime::StdTime::Date(2024, 1, 2, 10, 13, 1, 899002000, ytime::LocalLocation());
  return readings++ < 3 ? t : t.Add(ytime::Duration(ytime::Microsecond));
}

TEST_F(Rotation, BackupNamesToTheMicrosecondAndRetryWhileTaken) {
  ylog::clock::Set(FixedClock);
  readings = 0;
  // Readings: the first check, the entry's time, the backup name that is
  // taken, then the name one microsecond later.
  const std::string taken = Write("logs/app.20240102101301899200.log", "older backup\n");
  Write("logs/app.log", std::string(40, 'x') + "\n");
  rt::Ptr<ylog::Logger> log = NewLogger({{"rotateSize", kMoreThanOneLine}, {"rotateBackupLimit", 10}});
  log->Print(rt::Background(), "last");
  EXPECT_EQ(Read(taken), "older backup\n");
  EXPECT_EQ(Read(At("logs/app.20240102101301899300.log")), std::string(40, 'x') + "\nlast\n");
}

TEST_F(Rotation, ChecksCompressBackupsOnce) {
  const std::string backup = Write("logs/app.20240102101301899200.log", "b0");
  const std::string compressed = Write("logs/app.20240102101301899300.log.gz", "not gzip");
  const std::string foreign = Write("logs/other.20240102101301899200.txt", "z");
  rt::Ptr<ylog::Logger> log = NewLogger({{"rotateSize", 1 << 20}, {"rotateBackupCompress", 1}});
  log->Print(rt::Background(), "starts the checks");
  EXPECT_FALSE(yfile::Exists(backup));
  auto [plain, err] = ycompress::UnGzip(yfile::GetBytes(backup + ".gz"));
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(std::string(plain.begin(), plain.end()), "b0");
  EXPECT_EQ(Read(compressed), "not gzip");
  EXPECT_FALSE(yfile::Exists(compressed + ".gz"));
  EXPECT_TRUE(yfile::Exists(foreign));
}

TEST_F(Rotation, ChecksLimitBackupsByCountThenAge) {
  // Five backups a day apart, oldest first, and a compressed one older
  // still; another program's file is no backup of this logger.
  std::vector<std::string> backups;
  backups.push_back(Write("logs/app.20240102101301899100.log.gz", "g"));
  Age(backups.back(), std::chrono::hours(24 * 11));
  for (int i = 0; i < 5; ++i) {
    backups.push_back(Write("logs/app.2024010210130189920" + std::to_string(i) + ".log", "b"));
    Age(backups.back(), std::chrono::hours(24 * (10 - i)));
  }
  const std::string foreign = Write("logs/other.20240102101301899200.log.gz", "z");
  Age(foreign, std::chrono::hours(24 * 30));
  rt::Ptr<ylog::Logger> log = NewLogger({{"rotateSize", 1 << 20},
                                         {"rotateBackupLimit", 4},
                                         {"rotateBackupExpire", "174h"}});  // 7 days and 6 hours
  log->Print(rt::Background(), "starts the checks");
  // Count: the two oldest go; age: of the four left, those 9 and 8 days old.
  for (std::size_t i = 0; i < backups.size(); ++i) EXPECT_EQ(yfile::Exists(backups[i]), i >= 4) << backups[i];
  EXPECT_TRUE(yfile::Exists(foreign));
}

TEST_F(Rotation, NegativeBackupLimitRemovesNoBackup) {
  std::vector<std::string> backups;
  for (int i = 0; i < 3; ++i) backups.push_back(Write("logs/app.2024010210130189920" + std::to_string(i) + ".log", "b"));
  rt::Ptr<ylog::Logger> log =
      NewLogger({{"rotateSize", 1 << 20}, {"rotateBackupLimit", -1}, {"rotateBackupExpire", "1h"}});
  log->Print(rt::Background(), "starts the checks");
  for (const std::string& b : backups) EXPECT_TRUE(yfile::Exists(b)) << b;
}

TEST_F(Rotation, ByAgeOnTheTimerOnlyFilesThisProcessWrites) {
  // A file of an earlier run, never written by this process: left alone.
  const std::string earlier = Write("logs/old/app.log", "earlier run\n");
  Age(earlier, std::chrono::hours(3));
  rt::Ptr<ylog::Logger> log =
      NewLogger({{"rotateExpire", "1h"}, {"rotateBackupLimit", 5}, {"rotateCheckInterval", "50ms"}});
  log->Print(rt::Background(), "first");  // starts the checks; the file is new
  const std::string file = At("logs/app.log");
  ASSERT_EQ(Read(file), "first\n");
  Age(file, std::chrono::hours(2));
  ASSERT_TRUE(testutil::WaitFor([&] { return !yfile::Exists(file); }));
  const std::vector<std::string> backups = Backups();
  ASSERT_EQ(backups.size(), 2u);  // the backup and the folder "old"
  EXPECT_EQ(Read(At("logs/" + backups[0])), "first\n");
  log->Print(rt::Background(), "second");
  EXPECT_EQ(Read(file), "second\n");
  EXPECT_EQ(Read(earlier), "earlier run\n");
}

TEST_F(Rotation, NoChecksWithoutRotation) {
  std::vector<std::string> backups;
  for (int i = 0; i < 2; ++i) backups.push_back(Write("logs/app.2024010210130189920" + std::to_string(i) + ".log", "b"));
  rt::Ptr<ylog::Logger> log = NewLogger({{"rotateBackupCompress", 1}});
  log->Print(rt::Background(), "x");
  EXPECT_FALSE(log->GetConfig().rotatedHandlerInitialized->load());
  for (const std::string& b : backups) EXPECT_TRUE(yfile::Exists(b)) << b;
}

}  // namespace
