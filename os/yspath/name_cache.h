// The cache of a set: the name of every file and folder below its folders,
// each to its absolute path marked as a folder or a file, kept in step
// with the disk by a watch on every folder.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "internal/rt/slice.h"
#include "os/yspath/yspath.h"

namespace yspath::detail {

// The name in cache form: backslashes read as "/", dots and "/" taken off
// both ends, "/" in front ("/" for the folder itself).
std::string FormatCacheName(std::string_view name);
// The name of path below folder, in cache form.
std::string NameFromPath(std::string_view path, std::string_view folder);

class NameCache {
 public:
  // Puts path and, for a folder, everything below it under their names
  // below folder; a name already there keeps its entry.
  void Add(const std::string& path, std::string_view folder);
  // The entry of a name in cache form.
  std::optional<Found> Get(const std::string& name) const;
  void Remove(const std::string& name);
  // Forgets every name and every folder watched.
  void Clear();
  rt::Strings Names() const;

  // Keeps cache in step with the changes below folder, through the default
  // watcher, until the next Clear; a watch that cannot be made leaves the
  // cache as it is. The watch of a folder dropped by Clear removes itself
  // at its next event.
  static void Watch(const std::shared_ptr<NameCache>& cache, const std::string& folder);

 private:
  void Put(const std::string& path, bool is_dir, std::string_view folder);
  bool Watching(const std::string& folder) const;

  mutable std::mutex mu_;
  std::unordered_map<std::string, std::string> entries_;
  std::unordered_set<std::string> watched_;
};

}  // namespace yspath::detail
