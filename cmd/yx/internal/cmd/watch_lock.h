// The watch-file lock that `gen service` and `gen ctrl` share: a time stamp
// in one file of the temporary folder, so that a file watcher firing both
// generators for one change runs only the first of them.
//
//   cmd::WatchFileLock lock(cmd::genServiceFileLockSeconds);
//   if (lock.HeldByOther()) {
//     mlog::Debug("another \"gen service\" process is running, exit");
//     return nullptr;
//   }
//   // ... the run; the lock file goes when `lock` does
//
// The lock is advisory: two runs starting in the same second may both take
// it, and a stamp older than the age limit no longer counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cmd {

// The age limit, in seconds, of the lock that each command honours.
inline constexpr std::int64_t genServiceFileLockSeconds = 10;
inline constexpr std::int64_t genCtrlFileLockSeconds = 10;

// The lock file: "yx.cli.gen.service.lock" in the temporary folder.
std::string flockFilePath();

// Whether a lock file holding `content` counts as held at the Unix time
// `now`: the text is not empty and `now` minus the text read as a number
// (0 when it is none) is below `seconds`, so a future stamp holds too.
bool IsWatchLockHeld(std::string_view content, std::int64_t now, std::int64_t seconds);

// Takes the lock on construction unless another run holds it: writes the
// current Unix time into the lock file (a write failure is ignored, the run
// going on without a lock) and removes the file on destruction. A lock
// found held is left exactly as it was.
class WatchFileLock {
 public:
  explicit WatchFileLock(std::int64_t seconds);
  ~WatchFileLock();
  WatchFileLock(const WatchFileLock&) = delete;
  WatchFileLock& operator=(const WatchFileLock&) = delete;

  // True when another run held the lock, so this one did not take it.
  bool HeldByOther() const { return held_by_other_; }

 private:
  bool held_by_other_;
};

}  // namespace cmd
