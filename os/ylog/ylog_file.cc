// The file output: one append per line through the pooled handle of the
// file's path, under the path's named lock.
#include "internal/intlog/intlog.h"
#include "os/yfile/yfile.h"
#include "os/yfpool/yfpool.h"
#include "os/ylog/ylog_internal.h"
#include "os/ymlock/ymlock.h"
#include "os/ytime/ytime.h"

namespace ylog::detail {

namespace {

std::string FormatFilePath(const Config& config, const ytime::StdTime& time) {
  std::string name;
  const ytime::Time t(time);
  WalkBraceGroups(
      config.File, [&](std::string_view text) { name += text; },
      [&](std::string_view letters) { t.AppendFormat(name, letters); });
  return yfile::Join(config.Path, name);
}

// The last path formed on this thread, for the lines of the same second:
// valid while no letter of the pattern changes within a second (only "u",
// the milliseconds, does, so a pattern with it is formed every time).
struct LastPath {
  std::int64_t unix = 0;
  ytime::Location location;
  std::string folder;
  std::string pattern;
  std::string path;
};

}  // namespace

const std::string& LogFilePath(const Config& config, const ytime::StdTime& time) {
  thread_local LastPath last;
  if (config.File.find('u') != std::string::npos || last.path.empty() || last.unix != time.Unix() ||
      !(last.location == time.Location()) || last.folder != config.Path || last.pattern != config.File) {
    last.path = FormatFilePath(config, time);
    last.unix = time.Unix();
    last.location = time.Location();
    last.folder = config.Path;
    last.pattern = config.File;
  }
  return last.path;
}

std::string PrintToFile(const rt::Context& ctx, HandlerInput& in, const Config& config) {
  std::string text = in.Buffer.empty() ? in.String(config.WriterColorEnable) : in.Buffer;
  const std::string& path = LogFilePath(config, in.Time);
  // The lock's name, kept per thread for the lines to the same file.
  thread_local std::string lock_name;
  constexpr std::string_view kLockPrefix = "ylog.printToFile:";
  if (lock_name.size() != kLockPrefix.size() + path.size() ||
      lock_name.compare(kLockPrefix.size(), std::string::npos, path) != 0) {
    lock_name.assign(kLockPrefix);
    lock_name += path;
  }
  ymlock::LockFunc(lock_name, [&] {
    // A file already too large still takes this line, then it is rotated.
    const bool rotate = config.RotateSize > 0 && yfile::Size(path) > config.RotateSize;
    auto [file, err] = yfpool::Open(path, kFileFlags, kFilePerm, ytime::Duration(kFileExpire));
    if (err) intlog::Printf(ctx, "%+v", err);
    if (!file) {
      intlog::Printf(ctx, "got nil file pointer for: %s", path);
      return;
    }
    if (auto [n, werr] = file->Write(text); werr) intlog::Printf(ctx, "%+v", werr);
    if (rt::error cerr = file->Close(rotate)) intlog::Printf(ctx, "%+v", cerr);
    if (rotate) RotateFileBySize(ctx, config, in.Time);
  });
  return text;
}

}  // namespace ylog::detail
