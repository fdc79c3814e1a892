/*
 * Maps names below a set's folders to absolute paths, each stored as one string with a mark for
 * folder or file at its end. Add scans a path and puts what it finds, and Watch registers a
 * callback that applies later disk events to the same map. Both derive keys through NameFromPath,
 * so lookups need names in the form FormatCacheName gives. One mutex guards the entries and the
 * watched folders, and it is not held during disk access.
 */
#include "os/yspath/name_cache.h"

#include <algorithm>

#include "os/yfile/yfile.h"
#include "os/yfsnotify/yfsnotify.h"

namespace yspath::detail {
namespace {

// The entries are the path followed by one of these marks.
constexpr std::string_view kFolderMark = "_D_";
// Must stay as long as the folder mark, with its letter second to last: Get relies on both.
constexpr std::string_view kFileMark = "_F_";

}  // namespace

std::string FormatCacheName(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  // For ".\a\b.txt/" the text is now "./a/b.txt/"; cutting from "a" to the last "t" gives
  // "/a/b.txt".
  const std::size_t first = out.find_first_not_of("./");
  if (first == std::string::npos) return "/";
  const std::size_t last = out.find_last_not_of("./");
  return "/" + out.substr(first, last + 1 - first);
}

std::string NameFromPath(std::string_view path, std::string_view folder) {
  // With folder "/srv/www", "/srv/www/css/a.css" becomes "/css/a.css", and the folder itself
  // becomes empty and so "/".
  if (path.starts_with(folder)) path.remove_prefix(folder.size());
  return FormatCacheName(path);
}

void NameCache::Put(const std::string& path, bool is_dir, std::string_view folder) {
  std::string entry = path;
  entry += is_dir ? kFolderMark : kFileMark;
  std::lock_guard lock(mu_);
  // try_emplace keeps an existing entry, so the folder added first wins when two hold the same
  // name.
  entries_.try_emplace(NameFromPath(path, folder), std::move(entry));
}

void NameCache::Add(const std::string& path, std::string_view folder) {
  const bool is_dir = yfile::IsDir(path);
  Put(path, is_dir, folder);
  if (!is_dir) return;
  const auto [below, err] = yfile::ScanDir(path, "*", true);
  // Put locks for one name at a time, so a concurrent Get can see a folder partly filled.
  for (const std::string& p : below) Put(p, yfile::IsDir(p), folder);
}

std::optional<Found> NameCache::Get(const std::string& name) const {
  std::lock_guard lock(mu_);
  const auto it = entries_.find(name);
  if (it == entries_.end()) return std::nullopt;
  const std::string& entry = it->second;
  // "/srv/a_F_" loses its last three characters and has "F" second to last, so it gives "/srv/a"
  // and false, a file.
  return Found{entry.substr(0, entry.size() - kFileMark.size()), entry[entry.size() - 2] != 'F'};
}

void NameCache::Remove(const std::string& name) {
  std::lock_guard lock(mu_);
  entries_.erase(name);
}

void NameCache::Clear() {
  std::lock_guard lock(mu_);
  entries_.clear();
  // Forgetting the folders is what tells their watch callbacks to end.
  watched_.clear();
}

bool NameCache::Watching(const std::string& folder) const {
  std::lock_guard lock(mu_);
  return watched_.contains(folder);
}

rt::Strings NameCache::Names() const {
  std::vector<std::string> names;
  {
    std::lock_guard lock(mu_);
    names.reserve(entries_.size());
    for (const auto& entry : entries_) names.push_back(entry.first);
  }
  // Sorted after the lock is released, since names is a copy; the map itself has no order.
  std::sort(names.begin(), names.end());
  return rt::Strings(names.begin(), names.end());
}

void NameCache::Watch(const std::shared_ptr<NameCache>& cache, const std::string& folder) {
  {
    std::lock_guard lock(cache->mu_);
    cache->watched_.insert(folder);
  }
  // The callback shares ownership of the cache, which therefore lives as long as the watch does.
  const auto changed = [cache, folder](const yfsnotify::EventPtr& event) {
    if (!cache->Watching(folder)) yfsnotify::Exit();
    if (event->IsRemove()) {
      cache->Remove(NameFromPath(event->Path, folder));
    } else if (event->IsRename()) {
      // A rename event drops the name only if nothing is at the path any more.
      if (!yfile::Exists(event->Path)) cache->Remove(NameFromPath(event->Path, folder));
    } else if (event->IsCreate()) {
      cache->Add(event->Path, folder);
    }
  };
  (void)yfsnotify::Add(folder, changed, true);
}

}  // namespace yspath::detail
