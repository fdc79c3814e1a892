/*
 * Holds the POSIX side of the package: stat and mode conversion, path joining and folder listing.
 * The listings build on each other: ReadDirNames opens a path and passes the descriptor to
 * ListFolder, which keeps just the names from ListFolderEntries. Whoever opened a descriptor
 * closes it, on failure too.
 */
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "internal/platform/platform.h"
#include "internal/utils/text.h"
#include "os/yfile/internal.h"

namespace yfile::detail {

const rt::error& ShortWrite() {
  static const rt::error err = rt::NewError("short write");
  return err;
}

bool StatPath(std::string_view path, struct ::stat& st) {
  if (path.empty()) {
    // Sets errno as stat would for an empty path, so that a caller can read it after any failure.
    errno = ENOENT;
    return false;
  }
  return ::stat(std::string(path).c_str(), &st) == 0;
}

FileMode ModeFromStat(unsigned st_mode) {
  FileMode mode = st_mode & ModePerm;
  // The kind is one value in the S_IFMT field, not a set of flags, hence the switch. A regular
  // file adds no bit, while 040755 gives ModeDir with 0755.
  switch (st_mode & S_IFMT) {
    case S_IFBLK:
      mode |= ModeDevice;
      break;
    case S_IFCHR:
      mode |= ModeDevice | ModeCharDevice;
      break;
    case S_IFDIR:
      mode |= ModeDir;
      break;
    case S_IFIFO:
      mode |= ModeNamedPipe;
      break;
    case S_IFLNK:
      mode |= ModeSymlink;
      break;
    case S_IFSOCK:
      mode |= ModeSocket;
      break;
    default:
      break;
  }
  if (st_mode & S_ISUID) mode |= ModeSetuid;
  if (st_mode & S_ISGID) mode |= ModeSetgid;
  if (st_mode & S_ISVTX) mode |= ModeSticky;
  return mode;
}

// Goes back the other way for permissions and the three special bits; kind bits are dropped.
unsigned UnixMode(FileMode mode) {
  unsigned out = mode & ModePerm;
  if (mode & ModeSetuid) out |= S_ISUID;
  if (mode & ModeSetgid) out |= S_ISGID;
  if (mode & ModeSticky) out |= S_ISVTX;
  return out;
}

void AppendPart(std::string& joined, std::string_view part) {
  if (!joined.empty()) joined += platform::kPathSeparator;
  // Separators at the end of a part are cut before the next one is added, so a/ and b give a/b.
  joined += utils::TrimRight(part, std::string_view(&platform::kPathSeparator, 1));
}

rt::Result<std::vector<FolderEntry>> ListFolderEntries(int fd, std::string_view shown) {
  // The copy shares its reading position with fd, so listing moves that of fd as well.
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);  // closedir closes it, fd stays open
  if (own < 0) return {{}, platform::PathErrno("readdirent", shown, errno)};
  DIR* dir = ::fdopendir(own);
  if (dir == nullptr) {
    // close may change errno, so it is saved first.
    const int e = errno;
    ::close(own);
    return {{}, platform::PathErrno("readdirent", shown, e)};
  }
  std::vector<FolderEntry> entries;
  // readdir returns null both at the end and on an error, and errno alone tells them apart, so it
  // must start at 0.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back(FolderEntry{std::string(name), entry->d_type});
  }
  const int e = errno;
  ::closedir(dir);
  // After an error the names read so far are dropped, not returned as if complete.
  if (e != 0) return {{}, platform::PathErrno("readdirent", shown, e)};
  return {std::move(entries), nullptr};
}

rt::Result<std::vector<std::string>> ListFolder(int fd, std::string_view shown) {
  auto [entries, err] = ListFolderEntries(fd, shown);
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (FolderEntry& entry : entries) names.push_back(std::move(entry.name));
  return {std::move(names), std::move(err)};
}

rt::Result<std::vector<std::string>> ReadDirNames(std::string_view path) {
  const std::string p(path);
  // O_DIRECTORY makes the open itself fail for anything but a folder.
  const int fd = platform::OpenDescriptor(p.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return {{}, platform::PathErrno("open", p, errno)};
  auto listed = ListFolder(fd, p);
  ::close(fd);
  return listed;
}

rt::error MakeParent(std::string_view path) {
  const std::string dir = Dir(path);
  if (Exists(dir)) return nullptr;
  return Mkdir(dir);
}

}  // namespace yfile::detail
