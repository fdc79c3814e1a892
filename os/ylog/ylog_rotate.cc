// Rotation of log files: by size right after the line that found the file
// too large, and by a periodic check that rotates files unchanged for too
// long, compresses backups and keeps the backups within their limits. No
// failure reaches a caller; all go to the internal debug log.
#include <algorithm>
#include <vector>

#include "encoding/ycompress/ycompress.h"
#include "internal/intlog/intlog.h"
#include "os/yfile/yfile.h"
#include "os/yfpool/yfpool.h"
#include "os/ylog/clock.h"
#include "os/ylog/ylog_internal.h"
#include "os/ymlock/ymlock.h"
#include "os/ytime/ytime.h"
#include "os/ytimer/ytimer.h"
#include "text/yregex/yregex.h"

namespace ylog::detail {
namespace {

// The 20 digits are 17 for the date and time to the millisecond and 3 for the microseconds, as
// BackupPath writes them. There is no end anchor, so a name that goes on with ".gz" is found as
// well.
constexpr std::string_view kBackupPattern = R"(.+\.\d{20}\.log)";
// Cutting this out of a backup's name gives back the log file's name:
// "app.20240102101301899123.log" becomes "app.log".
constexpr std::string_view kBackupStamp = R"(\.\d{20})";

// The backup of path at time t: name, a dot, the time to the millisecond,
// three digits from the microseconds within the millisecond, a dot and the
// extension.
std::string BackupPath(const std::string& path, const ytime::StdTime& t) {
  // 899123456 ns is 899123 microseconds, of which 123 is kept.
  rt::Int micros = (t.Nanosecond() / 1000) % 1000;
  // Zero has to be replaced, as multiplying it by ten would never reach 100. Smaller values are
  // scaled up, 7 to 700, so that there are three digits and kBackupPattern still fits.
  if (micros == 0) micros = 101;
  while (micros < 100) micros = micros * 10;
  return yfile::Join(yfile::Dir(path), rt::Sprintf("%s.%s%d.%s", yfile::Name(path), ytime::Time(t).Format("YmdHisu"),
                                                   micros, yfile::ExtName(path)));
}

// Just the base name is tested, so a folder with such a name does not turn its files into backups.
bool IsBackup(const std::string& path) { return yregex::IsMatchString(kBackupPattern, yfile::Basename(path)); }

// The pattern that finds the File pattern's files, brace groups standing
// for any text.
std::string LogFilePattern(const std::string& file) {
  // "{Y-m-d}.log" is marked as "$.log", quoted to "\$\.log" and ends as "(.+?)\.log". The marker
  // is set before quoting so that the rest of the name is matched literally.
  std::string marked;
  WalkBraceGroups(
      file, [&](std::string_view text) { marked += text; }, [&](std::string_view) { marked += '$'; });
  std::string quoted = yregex::Quote(marked);
  std::string pattern;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted.compare(i, 2, "\\$") == 0) {
      pattern += "(.+?)";
      // The quoted marker is two characters long; this steps over the second.
      ++i;
    } else {
      pattern += quoted[i];
    }
  }
  return pattern;
}

// Whether path is a backup of a file the pattern names.
bool IsOwnBackup(const std::string& path, const std::string& pattern) {
  if (!IsBackup(path)) return false;
  // The pattern describes the log file's name without a stamp, so the stamp is removed before the
  // comparison. Backups of other loggers in the same folder are left alone if their names do not
  // fit.
  auto [stem, err] = yregex::ReplaceString(kBackupStamp, "", path);
  return !err && yregex::IsMatchString(pattern, stem);
}

rt::Strings ListFiles(const rt::Context& ctx, const Config& config) {
  auto [files, err] = yfile::ScanDirFile(config.Path, "*.log, *.gz", true);
  if (err) {
    intlog::Printf(ctx, "%+v", err);
    // An empty list makes the steps that follow do nothing in this round.
    return {};
  }
  for (std::string& f : files) f = yfile::Abs(f);
  std::sort(files.begin(), files.end());
  return files;
}

// Moves or closes-and-moves each log file unchanged for longer than
// RotateExpire that this process writes to; whether one was rotated.
bool RotateExpired(const rt::Context& ctx, const Config& config, const rt::Strings& files,
                   const ytime::StdTime& now, const std::string& pattern) {
  bool rotated = false;
  for (const std::string& file : files) {
    if (IsBackup(file) || !yregex::IsMatchString(pattern, file)) continue;
    const ytime::StdTime mtime = yfile::MTime(file);
    const ytime::Duration age = now.Sub(mtime);
    // A file aged exactly RotateExpire stays; it has to be older.
    if (age <= config.RotateExpire) continue;
    // The same lock prefix as in PrintToFile, so that a rotation and a write to the file exclude
    // each other. Both places must change together.
    const std::string lock = "ylog.printToFile:" + file;
    if (!ymlock::TryLock(lock)) continue;  // a line is being written
    rt::Ptr<yfpool::File> handle = yfpool::Get(file, kFileFlags, kFilePerm, ytime::Duration(kFileExpire));
    // Without a handle the file is not rotated. The lock is already held here, so this way out has
    // to release it too.
    if (!handle) {
      intlog::Printf(ctx, "can not find the file, path:%s", file);
      intlog::Printf(ctx, "got nil file pointer for: %s", file);
      ymlock::Unlock(lock);
      continue;
    }
    // The handle is closed before the file is moved or removed, the same order as in PrintToFile.
    if (rt::error err = handle->Close(true)) intlog::Printf(ctx, "%+v", err);
    rotated = true;
    intlog::Printf(ctx, "%v - %v = %v > %v, rotation expire logging file: %s", now, mtime, age, config.RotateExpire,
                   file);
    if (rt::error err = DoRotateFile(ctx, config, file)) intlog::Printf(ctx, "%+v", err);
    ymlock::Unlock(lock);
  }
  return rotated;
}

// Replaces each uncompressed backup by its gzip form; whether there was any.
bool CompressBackups(const rt::Context& ctx, const rt::Strings& files, const std::string& pattern) {
  bool any = false;
  for (const std::string& file : files) {
    // Backups that are already compressed also count as own backups, so the extension is tested
    // first to keep them from being compressed twice.
    if (yfile::ExtName(file) == "gz" || !IsOwnBackup(file, pattern)) continue;
    any = true;
    if (rt::error err = ycompress::GzipFile(file, file + ".gz")) {
      intlog::Printf(ctx, "%+v", err);
      // The original is removed only after its gzip form was written; after a failure it stays and
      // is tried again at the next check.
      continue;
    }
    intlog::Printf(ctx, "compressed done, remove original logging file: %s", file);
    if (rt::error err = yfile::Remove(file)) intlog::Printf(ctx, "%+v", err);
  }
  return any;
}

// The time is read once per file, so the sort compares fixed values even if a file changes
// meanwhile.
struct Backup {
  std::string path;
  std::int64_t mtime_ms;
};

void RemoveBackup(const rt::Context& ctx, const std::string& path) {
  if (rt::error err = yfile::Remove(path)) intlog::Printf(ctx, "%+v", err);
}

// Removes the oldest backups beyond RotateBackupLimit (none with a
// negative limit), then those older than RotateBackupExpire.
void LimitBackups(const rt::Context& ctx, const Config& config, const rt::Strings& files,
                  const ytime::StdTime& now, const std::string& pattern) {
  std::vector<Backup> backups;
  for (const std::string& file : files) {
    if (IsOwnBackup(file, pattern)) backups.push_back({file, yfile::MTimestampMilli(file)});
  }
  // Oldest first, which both loops below rely on. Files with equal times keep the path order of
  // ListFiles.
  std::stable_sort(backups.begin(), backups.end(),
                   [](const Backup& a, const Backup& b) { return a.mtime_ms < b.mtime_ms; });
  intlog::PrintFunc(ctx, [&] {
    rt::Strings paths;
    for (const Backup& b : backups) paths.Append(b.path);
    return rt::Sprintf("calculated backup files array: %+v", paths);
  });
  std::size_t oldest = 0;
  if (config.RotateBackupLimit >= 0) {
    const auto keep = static_cast<std::size_t>(static_cast<std::int64_t>(config.RotateBackupLimit));
    // With 5 backups and a limit of 3, the entries 0 and 1 are removed and oldest ends at 2, where
    // the expiry loop goes on.
    for (; backups.size() - oldest > keep; ++oldest) {
      intlog::Printf(ctx, "remove exceeded backup limit file: %s", backups[oldest].path);
      RemoveBackup(ctx, backups[oldest].path);
    }
  }
  if (config.RotateBackupExpire <= 0) return;
  for (; oldest < backups.size(); ++oldest) {
    const std::string& path = backups[oldest].path;
    const ytime::StdTime mtime = yfile::MTime(path);
    const ytime::Duration age = now.Sub(mtime);
    // The list is sorted by age, so the backups after the first one that is young enough need no
    // look.
    if (age <= config.RotateBackupExpire) break;
    intlog::Printf(ctx, "%v - %v = %v > %v, remove expired backup file: %s", now, mtime, age,
                   config.RotateBackupExpire, path);
    RemoveBackup(ctx, path);
  }
}

// The order matters: an expired file first becomes a backup, which is then compressed and counted
// against the limits in the same round. The files are listed again after each step that changed
// something, as the names in the old list no longer hold.
void CheckFolder(const rt::Context& ctx, const Config& config) {
  const ytime::StdTime now = clock::Now();
  rt::Strings files = ListFiles(ctx, config);
  intlog::Printf(ctx, "logging rotation start checks: %+v", files);
  const std::string pattern = LogFilePattern(config.File);
  if (config.RotateExpire > 0 && RotateExpired(ctx, config, files, now, pattern)) files = ListFiles(ctx, config);
  if (config.RotateBackupCompress > 0 && CompressBackups(ctx, files, pattern)) files = ListFiles(ctx, config);
  if (config.RotateBackupLimit > 0 || config.RotateBackupExpire > 0) LimitBackups(ctx, config, files, now, pattern);
}

}  // namespace

rt::error DoRotateFile(const rt::Context& ctx, const Config& config, const std::string& path) {
  const std::string lock = "ylog.doRotateFile:" + path;
  // A lock already taken means another rotation of this file is under way, which counts as
  // success.
  if (!ymlock::TryLock(lock)) return nullptr;
  intlog::Printf(ctx, "start rotating file by size: %s, file: %s", yfile::SizeFormat(path), path);
  // Unlocks on each way out of the function. It is declared after lock, so it is destroyed first
  // and its references are still valid.
  struct Release {
    const rt::Context& ctx;
    const std::string& path;
    const std::string& lock;
    ~Release() {
      intlog::Printf(ctx, "end rotating file by size: %s, file: %s", yfile::SizeFormat(path), path);
      ymlock::Unlock(lock);
    }
  } release{ctx, path, lock};
  // A limit of 0 means that no backups are kept and the file is simply removed; a negative limit
  // keeps them all.
  if (config.RotateBackupLimit != 0) {
    std::string backup = BackupPath(path, clock::Now());
    // Move must not hit an existing backup. Each retry reads the clock again for a new name, so
    // the loop needs a clock that advances.
    while (yfile::Exists(backup)) {
      intlog::Printf(ctx, "rotation file exists, continue: %s", backup);
      backup = BackupPath(path, clock::Now());
    }
    intlog::Printf(ctx, "rotating file by size from %s to %s", path, backup);
    return yfile::Move(path, backup);
  }
  if (rt::error err = yfile::Remove(path)) return err;
  intlog::Printf(ctx, "%d size exceeds, no backups set, remove original logging file: %s", config.RotateSize, path);
  return nullptr;
}

void RotateFileBySize(const rt::Context& ctx, const Config& config, const ytime::StdTime& time) {
  if (config.RotateSize <= 0) return;
  // Forms the path from the same settings and entry time as PrintToFile, which calls this while it
  // holds the file's write lock.
  if (rt::error err = DoRotateFile(ctx, config, LogFilePath(config, time))) intlog::Printf(ctx, "%+v", err);
}

void RotateChecksTimely(const rt::Context& ctx, const rt::Ptr<Logger>& logger) {
  // The settings are read afresh in each round, so a change to the logger is seen at the next
  // check.
  const Config config = logger->GetConfig();
  if (config.RotateSize <= 0 && config.RotateExpire.v == 0) {
    intlog::Printf(ctx, "logging rotation ignore checks: RotateSize: %d, RotateExpire: %s", config.RotateSize,
                   config.RotateExpire.String());
  } else {
    const std::string lock = "ylog.rotateChecksTimely:" + config.Path;
    // Loggers with the same Path share the lock, so one of them checks the folder at a time and
    // another skips this round.
    if (ymlock::TryLock(lock)) {
      auto check = [&] { CheckFolder(ctx, config); };
      ymlock::detail::RunThenRelease([&] { ymlock::Unlock(lock); }, check);
    }
  }
  // The next round is set up even when this one had nothing to do, so rotation that is turned on
  // later is still picked up. The job holds the logger, which therefore lives on while the checks
  // go on.
  ytimer::AddOnce(ctx, config.RotateCheckInterval,
                  [logger](const rt::Context& job_ctx) { RotateChecksTimely(job_ctx, logger); });
}

}  // namespace ylog::detail
