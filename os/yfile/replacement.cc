#include "os/yfile/replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "internal/platform/platform.h"
#include "os/yfile/internal.h"

namespace yfile::detail {
namespace {

// The file a write to path lands on: the target of a symbolic link that
// resolves, else path itself.
std::string WriteTarget(const std::string& path) {
  struct ::stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string TempName(const std::string& target) {
  static std::atomic<std::uint64_t> counter{0};
  const std::size_t slash = target.rfind(platform::kPathSeparator);
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, base) + "." + target.substr(base) + "." + std::to_string(::getpid()) + "." +
         std::to_string(counter.fetch_add(1)) + ".tmp";
}

}  // namespace

rt::Result<Replacement> Replacement::Begin(const std::string& path, FileMode mode, bool keep_mode) {
  Replacement r;
  r.target_ = WriteTarget(path);
  struct ::stat st;
  const bool exists = ::stat(r.target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return {{}, platform::PathErrno("open", path, EISDIR)};
  for (;;) {
    r.temp_ = TempName(r.target_);
    const int fd = platform::OpenDescriptor(r.temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd >= 0) {
      r.file_ = File(fd, r.temp_);
      break;
    }
    if (errno != EEXIST) {
      const int e = errno;
      r.temp_.clear();
      return {{}, platform::PathErrno("open", path, e)};
    }
  }
  if (keep_mode && exists && ::fchmod(r.file_.Fd(), st.st_mode & 07777) != 0) {
    return {{}, platform::PathErrno("chmod", r.temp_, errno)};
  }
  return {std::move(r), nullptr};
}

Replacement::~Replacement() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

rt::error Replacement::Install() {
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    return std::make_shared<platform::LinkError>("rename", temp_, target_, std::make_shared<platform::Errno>(errno));
  }
  temp_.clear();
  detail::NotePathChange();
  return nullptr;
}

rt::error Replacement::Finish() {
  if (rt::error err = Sync()) return err;
  if (rt::error err = Close()) return err;
  return Install();
}

}  // namespace yfile::detail
