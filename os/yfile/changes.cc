/*
 * Makes, opens, moves and changes paths through calls of the host, and turns a failed call's errno
 * into an error that names the path. Create, Open and OpenFile share OpenPath and differ in flags,
 * mode and message. Move also raises a process-wide counter, which PathChanges reads.
 */
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "os/yfile/internal.h"

namespace yfile {
namespace {

// Go's MkdirAll: the parents first, then the folder itself.
rt::error MkdirAll(const std::string& path) {
  struct ::stat st;
  if (::stat(path.c_str(), &st) == 0) {
    return S_ISDIR(st.st_mode) ? nullptr : platform::PathErrno("mkdir", path, ENOTDIR);
  }
  // Trailing separators are passed over, then the last name. For "/a/b/" end becomes 4 and start
  // 3, so the parent is the first 2 characters, "/a".
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == platform::kPathSeparator) --end;
  std::size_t start = end;
  while (start > 0 && path[start - 1] != platform::kPathSeparator) --start;
  // start is 0 for a bare relative name and 1 for a name right under the root. Neither has a
  // parent to make, which ends the recursion.
  if (start > 1) {
    if (rt::error err = MkdirAll(path.substr(0, start - 1))) return err;
  }
  if (::mkdir(path.c_str(), 0777) == 0) return nullptr;
  // Kept before the next stat can overwrite errno. Another process may have made the folder since
  // the first stat; mkdir then fails, but the folder is there and that counts as success.
  const int e = errno;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
  return platform::PathErrno("mkdir", path, e);
}

rt::Result<File> OpenPath(std::string_view path, int flag, FileMode perm) {
  std::string p(path);
  const int fd = platform::OpenDescriptor(p.c_str(), flag, detail::UnixMode(perm));
  if (fd < 0) return {File(), platform::PathErrno("open", p, errno)};
  return {File(fd, std::move(p)), nullptr};
}

std::atomic<std::uint64_t> path_changes{0};

}  // namespace

// The release pairs with the acquire in PathChanges: a thread that sees the new count also sees
// what was written before it was raised.
void detail::NotePathChange() { path_changes.fetch_add(1, std::memory_order_release); }

std::uint64_t PathChanges() { return path_changes.load(std::memory_order_acquire); }

rt::error Mkdir(std::string_view path) {
  return yerror::Wrapf(MkdirAll(std::string(path)), "os.MkdirAll failed for path \"%s\" with perm \"%d\"", path,
                       0777);
}

rt::Result<File> Create(std::string_view path) {
  // O_CREAT makes the file but not its folders, so those come first.
  if (rt::error err = detail::MakeParent(path)) return {File(), err};
  auto [file, err] = OpenPath(path, O_RDWR | O_CREAT | O_TRUNC, DefaultPermOpen);
  return {std::move(file), yerror::Wrapf(err, detail::kCreateFailed, path)};
}

rt::Result<File> Open(std::string_view path) {
  auto [file, err] = OpenPath(path, O_RDONLY, 0);
  return {std::move(file), yerror::Wrapf(err, detail::kOpenFailed, path)};
}

// Unlike Create, this makes no parent folder; a caller that passes O_CREAT has to see to it first,
// as PutContentsAppend does.
rt::Result<File> OpenFile(std::string_view path, int flag, FileMode perm) {
  auto [file, err] = OpenPath(path, flag, perm);
  return {std::move(file), yerror::Wrapf(err, detail::kOpenFileFailed, path, flag, perm)};
}

rt::Result<FileInfo> Stat(std::string_view path) {
  struct ::stat st;
  if (!detail::StatPath(path, st)) {
    return {{}, yerror::Wrapf(platform::PathErrno("stat", path, errno), detail::kStatFailed, path)};
  }
  return {FileInfo(Basename(path), st), nullptr};
}

rt::error Chmod(std::string_view path, FileMode mode) {
  const std::string p(path);
  if (::chmod(p.c_str(), detail::UnixMode(mode)) == 0) return nullptr;
  return yerror::Wrapf(platform::PathErrno("chmod", p, errno), "os.Chmod failed with path \"%s\" and mode \"%s\"",
                       path, FileModeString(mode));
}

rt::error Move(std::string_view src, std::string_view dst) {
  const std::string from(src), to(dst);
  if (::rename(from.c_str(), to.c_str()) == 0) {
    detail::NotePathChange();
    return nullptr;
  }
  const rt::error cause =
      std::make_shared<platform::LinkError>("rename", from, to, std::make_shared<platform::Errno>(errno));
  return yerror::Wrapf(cause, "os.Rename failed from \"%s\" to \"%s\"", src, dst);
}

rt::error Chdir(std::string_view dir) {
  const std::string d(dir);
  // The working folder belongs to the whole process, so relative paths in every thread change
  // their meaning.
  if (::chdir(d.c_str()) == 0) return nullptr;
  return yerror::Wrapf(platform::PathErrno("chdir", d, errno), "os.Chdir failed with dir \"%s\"", dir);
}

}  // namespace yfile
