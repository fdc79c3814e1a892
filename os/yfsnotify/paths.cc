/*
 * Answers path questions with stat and walks folder trees depth first. WalkTree marks the root as
 * visited, then Enter lists a folder, reports its entries and calls itself for folders not yet
 * visited. The set of device and inode pairs lasts for one walk, and it keeps repeated mounts from
 * being entered again.
 */
#include "os/yfsnotify/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace yfsnotify::detail {
namespace fs = std::filesystem;

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives
// ".".
std::string ParentDir(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

using FileId = std::pair<std::uint64_t, std::uint64_t>;

class TreeWalker {
 public:
  TreeWalker(Walk walk, const std::function<void(const std::string&)>& f) : walk_(walk), f_(f) {}

  // Whether the folder was not seen before; it counts as seen from now on.
  bool FirstVisit(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return false;
    return visited_.insert({st.st_dev, st.st_ino}).second;
  }

  void Enter(const std::string& folder) {
    // Gathered first, so the listing is closed before f runs or the walk goes deeper.
    std::vector<std::pair<std::string, bool>> entries;  // path, whether a folder (not a link)
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code status_ec;
      // symlink_status looks at the link itself, so a link to a folder is not entered.
      entries.emplace_back(it->path().string(), fs::is_directory(it->symlink_status(status_ec)));
    }
    const bool all = walk_ == Walk::kEntriesSorted;
    if (all) std::sort(entries.begin(), entries.end());
    for (const auto& [path, is_folder] : entries) {
      if (is_folder && FirstVisit(path)) {
        f_(path);
        Enter(path);
      } else if (all) {
        // A folder already visited also lands here: reported, but not entered.
        f_(path);
      }
    }
  }

 private:
  Walk walk_;
  const std::function<void(const std::string&)>& f_;
  std::set<FileId> visited_;
};

}  // namespace

void WalkTree(const std::string& root, Walk walk, const std::function<void(const std::string& path)>& f) {
  TreeWalker walker(walk, f);
  if (!walker.FirstVisit(root)) return;
  if (walk == Walk::kFolders) f(root);
  walker.Enter(root);
}

}  // namespace yfsnotify::detail
