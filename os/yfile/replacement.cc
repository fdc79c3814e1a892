/*
 * Writes a file under a temporary name beside its target and then renames it, so readers find the
 * old content or the whole new one. Begin creates the temporary and sets its mode; Finish syncs,
 * closes and installs over the target, while InstallNew refuses a target that exists. temp_ names
 * the file for as long as the destructor has to remove it.
 */
#include "os/yfile/replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "os/yfile/internal.h"

namespace yfile::detail {
namespace {

// The file a write to path lands on: the target of a symbolic link that
// resolves, else path itself.
std::string WriteTarget(const std::string& path) {
  struct ::stat st;
  // lstat looks at the link itself. Renaming onto a link would replace the link, so its resolved
  // target is used instead.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string TempName(const std::string& target) {
  static std::atomic<std::uint64_t> counter{0};
  const std::size_t slash = target.rfind(platform::kPathSeparator);
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  // The name stays in the target's folder because rename cannot cross file systems. For /a/b,
  // process 7 starts with /a/.b.7.0.tmp; the counter keeps threads apart.
  return target.substr(0, base) + "." + target.substr(base) + "." + std::to_string(::getpid()) + "." +
         std::to_string(counter.fetch_add(1)) + ".tmp";
}

// Renames from to to unless something is at to: 0, else the error number.
int MoveIfAbsent(const std::string& from, const std::string& to) {
#ifdef __linux__
  // The kernel's rename that refuses an existing target; file systems
  // without it take the link below.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
#endif
  // A hard link fails when the target exists; the temporary name then goes.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

rt::error ExistsError(std::string_view shown) {
  return yerror::Wrapf(platform::PathErrno("create", shown, EEXIST), "file \"%s\" exists", shown);
}

rt::Result<Replacement> Replacement::Begin(const std::string& path, FileMode mode, NewPerm perm) {
  Replacement r;
  r.target_ = WriteTarget(path);
  struct ::stat st;
  const bool exists = ::stat(r.target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return {{}, platform::PathErrno("open", path, EISDIR)};
  for (;;) {
    r.temp_ = TempName(r.target_);
    // O_EXCL never opens a file that is already there; if the name is taken, the loop tries the
    // next counter value.
    const int fd = platform::OpenDescriptor(r.temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd >= 0) {
      r.file_ = File(fd, r.temp_);
      break;
    }
    if (errno != EEXIST) {
      const int e = errno;
      // This call created no file, so the destructor must not remove one by that name.
      r.temp_.clear();
      return {{}, platform::PathErrno("open", path, e)};
    }
  }
  const bool keep = perm == NewPerm::kKeepExisting && exists;
  // The mode given to open is cut by the umask, but fchmod is not. A new file under kKeepExisting
  // skips this and so follows the umask.
  if ((keep || perm == NewPerm::kExact) &&
      ::fchmod(r.file_.Fd(), keep ? st.st_mode & 07777 : detail::UnixMode(mode)) != 0) {
    return {{}, platform::PathErrno("chmod", r.temp_, errno)};
  }
  return {std::move(r), nullptr};
}

Replacement::~Replacement() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

rt::error Replacement::Install() {
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return LinkFailed("rename", errno);
  // The temporary name is gone after the rename; clearing it keeps the destructor from unlinking.
  temp_.clear();
  detail::NotePathChange();
  return nullptr;
}

rt::error Replacement::InstallNew(std::string_view shown) {
  const int e = MoveIfAbsent(temp_, target_);
  if (e == 0) {
    temp_.clear();
    return nullptr;
  }
  if (e == EEXIST) return ExistsError(shown);
  return LinkFailed("rename", e);
}

rt::error Replacement::LinkFailed(const char* op, int e) const {
  return std::make_shared<platform::LinkError>(op, temp_, target_, std::make_shared<platform::Errno>(e));
}

rt::error Replacement::Finish() {
  // Syncing and closing come before the rename, so a failure in either leaves the old target
  // untouched.
  if (rt::error err = Sync()) return err;
  if (rt::error err = Close()) return err;
  return Install();
}

}  // namespace yfile::detail
