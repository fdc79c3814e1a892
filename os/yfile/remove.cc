#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "os/yfile/internal.h"

namespace yfile {
namespace {

// Removes the entry name of the folder dir_fd and, when it is a folder,
// everything in it, without following links. shown is its path for errors.
rt::error RemoveAt(int dir_fd, const std::string& name, const std::string& shown) {
  if (::unlinkat(dir_fd, name.c_str(), 0) == 0 || errno == ENOENT) return nullptr;
  if (errno != EISDIR) return platform::PathErrno("unlinkat", shown, errno);
  const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? nullptr : platform::PathErrno("open", shown, errno);
  auto [names, err] = detail::ListFolder(fd, shown);
  if (!err) {
    for (const std::string& child : names) {
      if ((err = RemoveAt(fd, child, shown + platform::kPathSeparator + child))) break;
    }
  }
  ::close(fd);
  if (err) return err;
  if (::unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return nullptr;
  return platform::PathErrno("unlinkat", shown, errno);
}

// Whether the last element is "." ("." itself, "a/."), which is never removed.
bool EndsWithDot(std::string_view path) {
  return path == "." || (path.size() >= 2 && path.ends_with('.') && path[path.size() - 2] == platform::kPathSeparator);
}

}  // namespace

rt::error Remove(std::string_view path) {
  if (path.empty()) return nullptr;
  std::string p(path);
  rt::error err;
  if (EndsWithDot(p)) {
    err = platform::PathErrno("RemoveAll", p, EINVAL);
  } else {
    while (p.size() > 1 && p.back() == platform::kPathSeparator) p.pop_back();
    err = RemoveAt(AT_FDCWD, p, std::string(path));
    detail::NotePathChange();  // also after a partial removal
  }
  return yerror::Wrapf(err, "os.RemoveAll failed for path \"%s\"", path);
}

}  // namespace yfile
