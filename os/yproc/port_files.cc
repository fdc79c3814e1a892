/*
 * Picks the folder that holds this user's pid-to-port files and reads a port back out of one. The
 * candidates are tried in order and the first that passes the ownership and mode checks wins; a
 * port file then has to pass checks of its own before its text is parsed. Both sets of checks
 * compare owners with the effective user id, which also names the folder.
 */
#include "os/yproc/port_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "internal/rt/format.h"
#include "os/yfile/yfile.h"
#include "os/yproc/yproc.h"

namespace yproc {
namespace detail {
namespace {

constexpr mode_t kOthersMask = 077;

// "yx_pid_port_mapping_<uid>", so users never share a folder.
std::string FolderName() { return "yx_pid_port_mapping_" + std::to_string(::geteuid()); }

// Whether path is a folder of this user, closed to everyone else (a folder
// of this user that is open to others is closed first).
bool IsPrivateFolder(const std::string& path) {
  struct stat st{};
  // lstat looks at the path itself, so a link to a folder fails S_ISDIR.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  return (st.st_mode & kOthersMask) == 0 || ::chmod(path.c_str(), 0700) == 0;
}

}  // namespace

rt::Strings MappingFolderCandidates() {
  const std::string name = FolderName();
  rt::Strings out{yfile::Join("/var/tmp", name), yfile::Join("/var/run", name)};
  if (auto [home, err] = yfile::Home(".config"); !err) out.Append(yfile::Join(home, name));
  out.Append(yfile::Join(yfile::Temp(), name));
  return out;
}

rt::Result<std::string> ChooseMappingFolder(const rt::Strings& candidates) {
  for (const std::string& path : candidates) {
    if (!yfile::Exists(path)) {
      if (yfile::Mkdir(yfile::Dir(path))) continue;
      // EEXIST is no failure: another process may have made the folder since the check, and
      // IsPrivateFolder judges it below.
      if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) continue;
    }
    if (IsPrivateFolder(path) && yfile::IsWritable(path)) return {path, nullptr};
  }
  return {"", yerror::Newf("cannot find available folder for storing pid to port mapping files in paths: %+v",
                           candidates)};
}

std::optional<rt::Int> ReadPortFile(const std::string& folder, rt::Int pid) {
  const std::string path = yfile::Join(folder, std::to_string(static_cast<std::int64_t>(pid)));
  const int fd = platform::OpenDescriptor(path.c_str(), O_RDONLY | O_NOFOLLOW, 0);
  if (fd < 0) return std::nullopt;
  struct stat st{};
  char text[16];
  ssize_t n = -1;
  // fstat asks about the descriptor already open, so the file checked is the file read. Its size
  // may be at most 15 bytes.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0 &&
      st.st_size < static_cast<off_t>(sizeof text)) {
    n = ::read(fd, text, sizeof text);
  }
  ::close(fd);
  if (n <= 0) return std::nullopt;
  std::int64_t port = 0;
  auto [end, ec] = std::from_chars(text, text + n, port);
  // Parsing must use up the whole text: "8080" gives 8080, but with a line break after it the file
  // is refused.
  if (ec != std::errc() || end != text + n || port <= 0 || port > 65535) return std::nullopt;
  return rt::Int(port);
}

}  // namespace detail
}  // namespace yproc
