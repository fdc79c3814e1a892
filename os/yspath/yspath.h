// Ordered sets of search folders, in which a relative name is looked up
// folder by folder, optionally falling back to index files inside a found
// folder. A set made with the cache keeps the names of everything below its
// folders, kept in step with the disk by the file watcher, so that a search
// is one lookup.
//
//   auto [path, is_dir] = yspath::Search("/srv/app", "config/app.toml");
//   rt::Ptr<yspath::SPath> set = yspath::New("/srv/app/views", false);
//   auto [added, err] = set->Add("layouts");
//   auto [page, page_is_dir] = set->Search("admin", {"index.html"});
#pragma once

#include <initializer_list>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/rt/error.h"
#include "internal/rt/ptr.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"

namespace yspath {

namespace detail {
class NameCache;
}

// A path and whether it is a folder; an empty path when nothing was found.
using Found = std::pair<std::string, bool>;

class SPath {
 public:
  // An empty set, with the name cache when cache is set.
  explicit SPath(bool cache = false);

  // Appends the folder path names: path itself when it exists, else the
  // name found in this set's folders, else path below the working folder.
  // A folder already there is not added again. Gives the folder as stored
  // (absolute, without a trailing separator), or an error of code
  // CodeInvalidParameter when nothing is found ("path \"%s\" does not
  // exist") or it is not a folder ("... should be a folder").
  rt::Result<std::string> Add(std::string_view path);
  // Makes the folder path names (found as for Add) the only folder.
  rt::Result<std::string> Set(std::string_view path);
  // The first folder/name that exists and lies inside its folder (a name
  // that climbs out with ".." is not found there). When it is a folder and
  // index files are given, the first of them that exists in it, as a file.
  Found Search(std::string_view name, std::initializer_list<std::string_view> index_files = {}) const;
  // With the cache: forgets the name of path.
  void Remove(std::string_view path);
  // The folders, in search order.
  rt::Strings Paths() const;
  // The names in the cache ("/" for a folder itself, "/conf/app.toml"
  // below it), sorted by bytes; nothing without the cache.
  rt::Strings AllPaths() const;
  rt::Int Size() const;

 private:
  rt::Result<std::string> Resolve(std::string_view path) const;
  Found SearchDisk(std::string_view name, std::initializer_list<std::string_view> index_files) const;
  void Cache(const std::string& folder) const;

  mutable std::shared_mutex mu_;
  std::vector<std::string> paths_;
  std::shared_ptr<detail::NameCache> cache_;  // null without the cache
};

// A new set; a path that is not empty is added (an error leaves the set
// empty).
rt::Ptr<SPath> New(std::string_view path, bool cache);
// The set shared by everyone for the folder root ("/" when empty), made on
// first request with the cache flag of that request.
rt::Ptr<SPath> Get(std::string_view root, bool cache);
// Search in the shared set of root, without the cache.
Found Search(std::string_view root, std::string_view name, std::initializer_list<std::string_view> index_files = {});

}  // namespace yspath
