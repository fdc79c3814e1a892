/*
 * Keeps the lock as a Unix time stamp in one temporary file: the constructor judges the file's age
 * once, and that stored verdict decides both whether a stamp is written and whether the destructor
 * removes the file.
 */
#include "cmd/yx/internal/cmd/watch_lock.h"

#include "os/yfile/yfile.h"
#include "os/ytime/ytime.h"
#include "util/yconv/yconv.h"

namespace cmd {

std::string flockFilePath() { return yfile::Temp("yx.cli.gen.service.lock"); }

bool IsWatchLockHeld(std::string_view content, std::int64_t now, std::int64_t seconds) {
  return !content.empty() && now - yconv::Int64(std::string(content)) < seconds;
}

WatchFileLock::WatchFileLock(std::int64_t seconds)
    : held_by_other_(IsWatchLockHeld(yfile::GetContents(flockFilePath()), ytime::Timestamp(), seconds)) {
  if (!held_by_other_) (void)yfile::PutContents(flockFilePath(), ytime::TimestampStr());
}

WatchFileLock::~WatchFileLock() {
  if (!held_by_other_) (void)yfile::Remove(flockFilePath());
}

}  // namespace cmd
