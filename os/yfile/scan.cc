#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "errors/yerror/yerror.h"
#include "internal/pathmatch/pathmatch.h"
#include "internal/platform/platform.h"
#include "internal/utils/text.h"
#include "os/yfile/internal.h"

namespace yfile {
namespace {

constexpr char kSep = platform::kPathSeparator;

// A folder by device and inode, so that one reached again through a link is
// known.
struct FolderId {
  std::uint64_t device;
  std::uint64_t inode;
  bool operator==(const FolderId&) const = default;
};
struct FolderIdHash {
  std::size_t operator()(const FolderId& id) const { return std::hash<std::uint64_t>()(id.inode * 31 + id.device); }
};

// One scan: its patterns, its switches, the folders it has entered and the
// list it makes.
//
// The list comes out sorted by bytes without one sort of the long paths:
// within a folder, an entry's own path sorts by its name, and the paths
// below it sort together, by its name followed by a separator (no name
// holds a separator, so no other entry's paths fall among them). So each
// folder sorts those keys of its entries and lists, in their order, the
// entry itself or the scan of the folder below.
class Scan {
 public:
  Scan(std::string_view pattern, bool recursive, bool files_only, int max_depth)
      : patterns_(utils::SplitAndTrim(pattern, ",")),
        recursive_(recursive),
        files_only_(files_only),
        max_depth_(max_depth),
        list_(rt::Strings::Make(0)) {}

  // Lists the folder at path, which is open as fd (and is closed here).
  // abs is its absolute form, "" when there is none.
  rt::error Folder(int depth, int fd, const std::string& path, const std::string& abs) {
    const auto [entries, err] = detail::ListFolderEntries(fd, path);
    if (err) {
      ::close(fd);
      return yerror::Wrapf(err, "read directory files failed from path \"%s\"", path);
    }
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (const detail::FolderEntry& entry : entries) {
      const bool dir = (recursive_ || files_only_) && IsFolder(fd, entry);
      if (recursive_ && dir) keys.push_back(Key{entry.name + kSep, &entry, 0});
      if (files_only_ && dir) continue;
      int matches = 0;
      for (const std::string& pattern : patterns_) matches += pathmatch::Match(pattern, entry.name).value ? 1 : 0;
      if (matches > 0 && !abs.empty()) keys.push_back(Key{entry.name, &entry, matches});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.text < b.text; });
    for (const Key& key : keys) {
      if (key.times == 0) {
        Below(depth + 1, fd, key.entry->name, path, abs);
        continue;
      }
      std::string listed = Child(abs, key.entry->name);
      for (int i = 1; i < key.times; ++i) list_.Append(listed);
      list_.Append(std::move(listed));
    }
    ::close(fd);
    return nullptr;
  }

  // Whether the folder is entered for the first time in this scan.
  bool Enter(int fd) {
    struct ::stat st;
    if (::fstat(fd, &st) != 0) return false;
    return visited_.insert(FolderId{st.st_dev, st.st_ino}).second;
  }

  rt::Strings& list() { return list_; }

 private:
  // What an entry adds to the list: itself, as many times as patterns
  // match its name, or (times 0) the paths below it.
  struct Key {
    std::string text;
    const detail::FolderEntry* entry;
    int times;
  };

  static std::string Child(const std::string& folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    if (folder.back() != kSep) path += kSep;
    path += name;
    return path;
  }

  // A folder, or a link to one.
  static bool IsFolder(int fd, const detail::FolderEntry& entry) {
    if (entry.type == DT_DIR) return true;
    if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return false;
    struct ::stat st;
    return ::fstatat(fd, entry.name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
  }

  // The inner scan of a folder entry; its failures leave its paths out.
  void Below(int depth, int parent_fd, const std::string& name, const std::string& parent, const std::string& abs) {
    if (depth >= max_depth_) return;
    const int fd = ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (!Enter(fd)) {
      ::close(fd);
      return;
    }
    (void)Folder(depth, fd, Child(parent, name), abs.empty() ? abs : Child(abs, name));
  }

  std::vector<std::string> patterns_;
  bool recursive_;
  bool files_only_;
  int max_depth_;
  std::unordered_set<FolderId, FolderIdHash> visited_;
  rt::Strings list_;
};

}  // namespace

rt::Result<rt::Strings> detail::ScanTree(std::string_view path, std::string_view pattern, bool recursive,
                                         bool files_only, int max_depth) {
  if (max_depth <= 0) return {{}, yerror::Newf("directory scanning exceeds max recursive depth: %d", max_depth)};
  auto [file, err] = Open(path);
  if (err) return {{}, std::move(err)};
  Scan scan(pattern, recursive, files_only, max_depth);
  const int fd = ::fcntl(file.Fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return {{}, platform::PathErrno("dup", path, errno)};
  scan.Enter(fd);
  if (rt::error failed = scan.Folder(0, fd, std::string(path), Abs(path))) return {{}, std::move(failed)};
  return {std::move(scan.list()), nullptr};
}

rt::Result<rt::Strings> ScanDir(std::string_view path, std::string_view pattern, bool recursive) {
  return detail::ScanTree(path, pattern, recursive, false, detail::kMaxScanDepth);
}

rt::Result<rt::Strings> ScanDirFile(std::string_view path, std::string_view pattern, bool recursive) {
  return detail::ScanTree(path, pattern, recursive, true, detail::kMaxScanDepth);
}

rt::error ReplaceDirFunc(const std::function<std::string(const std::string& path, const std::string& content)>& f,
                         std::string_view path, std::string_view pattern, bool recursive) {
  auto [files, err] = ScanDirFile(path, pattern, recursive);
  if (err) return std::move(err);
  for (const std::string& file : files) {
    if (rt::error failed = ReplaceFileFunc(f, file)) return failed;
  }
  return nullptr;
}

}  // namespace yfile
