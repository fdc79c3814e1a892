/*
 * Keeps an ordered list of folders and finds names below them, either on disk or in a NameCache.
 * Add and Set turn a path into an absolute folder through Resolve, store it under mu_ and, with a
 * cache, scan and watch it. Search answers from the cache alone when there is one, otherwise it
 * tries the folders in order. Resolve itself searches the set, so it must run before mu_ is
 * locked. Set takes the cache's lock while it holds mu_, so cache code must not call back into the
 * set under its own lock.
 */
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/intlog/intlog.h"
#include "internal/platform/platform.h"
#include "os/yfile/yfile.h"
#include "os/yfsnotify/yfsnotify.h"
#include "os/yspath/name_cache.h"
#include "os/yspath/yspath.h"

namespace yspath {
namespace {

constexpr char kSep = platform::kPathSeparator;

// Without its trailing separators; the root stays the root.
std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == kSep) path.pop_back();
  return path;
}

// folder/name, as Join makes it; below the root as well.
std::string Below(const std::string& folder, std::string_view name) {
  std::string joined = yfile::Join(folder, name);
  if (folder.size() == 1 && folder[0] == kSep) joined.insert(joined.begin(), kSep);
  return joined;
}

// Whether path is folder or lies inside it.
bool Inside(std::string_view path, std::string_view folder) {
  if (!path.starts_with(folder)) return false;
  // The character after the prefix must be a separator, so "/srv/www2" is not inside "/srv/www";
  // the root already ends in one.
  return path.size() == folder.size() || folder.back() == kSep || path[folder.size()] == kSep;
}

template <class Folders>
bool Holds(const Folders& folders, std::string_view folder) {
  return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

}  // namespace

// A null cache_ is how the other methods know to search the disk.
SPath::SPath(bool cache) : cache_(cache ? std::make_shared<detail::NameCache>() : nullptr) {}

// Tries the path as given, then as a name in the set, then below the working directory. Trailing
// separators come off so that one folder has one spelling for the comparison in Holds.
rt::Result<std::string> SPath::Resolve(std::string_view path) const {
  std::string found = yfile::RealPath(path);
  if (found.empty()) found = Search(path).first;
  if (found.empty()) found = yfile::RealPath(yfile::Pwd() + kSep + std::string(path));
  if (found.empty()) return {"", yerror::NewCodef(ycode::CodeInvalidParameter, "path \"%s\" does not exist", path)};
  if (!yfile::IsDir(found)) {
    return {"", yerror::NewCode(ycode::CodeInvalidParameter, std::string(path) + " should be a folder")};
  }
  return {WithoutTrailingSeparators(std::move(found)), nullptr};
}

// Needs a cache; Add and Set check cache_ before calling.
void SPath::Cache(const std::string& folder) const {
  cache_->Add(folder, folder);
  detail::NameCache::Watch(cache_, folder);
}

rt::Result<std::string> SPath::Add(std::string_view path) {
  auto [folder, err] = Resolve(path);
  if (err) return {"", std::move(err)};
  {
    std::unique_lock lock(mu_);
    // A folder already in the set counts as success, without a second scan or watch. Check and
    // push share one lock, so two callers cannot both add it.
    if (Holds(paths_, folder)) return {std::move(folder), nullptr};
    paths_.push_back(folder);
  }
  // Scanned after the lock is released, so that a large folder does not hold up other users of
  // mu_.
  if (cache_) Cache(folder);
  return {std::move(folder), nullptr};
}

rt::Result<std::string> SPath::Set(std::string_view path) {
  auto [folder, err] = Resolve(path);
  if (err) return {"", std::move(err)};
  const rt::Strings old = Paths();
  // Watches normally end themselves once Clear has dropped their folder. If the new folder is
  // among the old ones it is watched again at once, and its old callback would carry on beside the
  // new one, so the watches are removed explicitly.
  if (cache_ && Holds(old, folder)) {
    for (const std::string& p : old) (void)yfsnotify::Remove(p);
  }
  intlog::Print(rt::Background(), "paths clear:", old);
  {
    std::unique_lock lock(mu_);
    paths_.assign(1, folder);
    if (cache_) cache_->Clear();
  }
  if (cache_) Cache(folder);
  return {std::move(folder), nullptr};
}

Found SPath::Search(std::string_view name, std::initializer_list<std::string_view> index_files) const {
  if (!cache_) return SearchDisk(name, index_files);
  const std::string key = detail::FormatCacheName(name);
  std::optional<Found> found = cache_->Get(key);
  // A name missing from the cache is not looked for on disk.
  if (!found) return {"", false};
  if (found->second) {
    // The root key is dropped so that "index.html" is looked up as "/index.html", not
    // "//index.html".
    const std::string base = key == "/" ? "" : key;
    for (std::string_view index : index_files) {
      if (std::optional<Found> page = cache_->Get(base + "/" + std::string(index))) return std::move(*page);
    }
  }
  return std::move(*found);
}

Found SPath::SearchDisk(std::string_view name, std::initializer_list<std::string_view> index_files) const {
  Found found{"", false};
  {
    std::shared_lock lock(mu_);
    for (const std::string& folder : paths_) {
      const std::string candidate = Below(folder, name);
      if (!yfile::Exists(candidate)) continue;
      std::string abs = yfile::Abs(candidate);
      // A candidate whose absolute path falls outside the folder, such as "/srv/x" for "/srv/www",
      // is passed over and the next folder is tried.
      if (!Inside(abs, folder)) continue;
      found = {std::move(abs), yfile::IsDir(candidate)};
      break;
    }
  }
  if (!found.second) return found;
  // The first index file present wins; with none, the folder itself is the result.
  for (std::string_view index : index_files) {
    std::string page = found.first + kSep + std::string(index);
    if (yfile::Exists(page)) return {std::move(page), false};
  }
  return found;
}

// Affects the cache only: the folders of the set and the disk stay as they are. A path that does
// not exist on disk is taken as a name, while an existing one is dropped under its name below each
// folder.
void SPath::Remove(std::string_view path) {
  if (!cache_) return;
  if (!yfile::Exists(path)) {
    cache_->Remove(detail::FormatCacheName(path));
    return;
  }
  for (const std::string& folder : Paths()) cache_->Remove(detail::NameFromPath(path, folder));
}

rt::Strings SPath::Paths() const {
  std::shared_lock lock(mu_);
  return rt::Strings(paths_.begin(), paths_.end());
}

rt::Strings SPath::AllPaths() const { return cache_ ? cache_->Names() : rt::Strings(); }

rt::Int SPath::Size() const {
  std::shared_lock lock(mu_);
  return static_cast<std::int64_t>(paths_.size());
}

rt::Ptr<SPath> New(std::string_view path, bool cache) {
  auto set = rt::New<SPath>(cache);
  // The error is dropped, so a path that Resolve refuses gives a set without folders.
  if (!path.empty()) (void)set->Add(path);
  return set;
}

rt::Ptr<SPath> Get(std::string_view root, bool cache) {
  // Allocated and not freed, so both remain usable while other statics are destroyed at exit.
  static auto* mu = new std::mutex();
  static auto* sets = new std::unordered_map<std::string, rt::Ptr<SPath>>();
  // Roots are compared as written: "/srv" and "/srv/" get separate sets.
  const std::string key = root.empty() ? std::string(1, kSep) : std::string(root);
  std::lock_guard lock(*mu);
  rt::Ptr<SPath>& set = (*sets)[key];
  // Made under the lock, so one root gets one set. cache matters only on the first call for a
  // root; later calls return the set as it was made.
  if (!set) set = New(key, cache);
  return set;
}

Found Search(std::string_view root, std::string_view name, std::initializer_list<std::string_view> index_files) {
  // The false applies only if this call makes the set; one made earlier with a cache is searched
  // through it.
  return Get(root, false)->Search(name, index_files);
}

}  // namespace yspath
