#include <string>
#include <vector>

#include "container/ytree/ytree.h"
#include "internal/pathmatch/pathmatch.h"
#include "internal/utils/text.h"
#include "os/yres/names.h"
#include "os/yres/yres.h"

namespace yres {

namespace {

bool MatchesOne(const std::vector<std::string>& patterns, std::string_view name) {
  for (const std::string& pattern : patterns) {
    if (pathmatch::Match(pattern, name).value) return true;
  }
  return false;
}

}  // namespace

Files Resource::ScanDir(std::string_view path, std::string_view pattern, bool recursive) const {
  return Scan(path, pattern, recursive, false);
}

Files Resource::ScanDirFile(std::string_view path, std::string_view pattern, bool recursive) const {
  return Scan(path, pattern, recursive, true);
}

// The walk starts at the folder's own key: the keys below it follow in
// byte order, mixed only with keys that continue its name otherwise
// ("resource.txt" or "resource2" after "resource"), and the first key that
// does not start with the folder's name ends it.
Files Resource::Scan(std::string_view path, std::string_view pattern, bool recursive, bool filesOnly) const {
  const std::string folder = detail::NormalizePath(path);
  const std::vector<std::string> patterns = utils::SplitAndTrim(pattern, ",");
  Files taken = Files::Make(0);
  bool at_folder = true;
  tree_->IteratorAscFrom(rt::Any(folder), true, [&](const rt::Any& key, const rt::Any& value) {
    const rt::Ptr<File>& file = value.Get<rt::Ptr<File>>();
    if (at_folder) {
      at_folder = false;
      return file->IsDir();
    }
    const std::string& name = key.Get<std::string>();
    if (!name.starts_with(folder)) return false;
    if (name.size() == folder.size() || name[folder.size()] != '/') return true;
    if (filesOnly && file->IsDir()) return true;
    if (!recursive && name.find('/', folder.size() + 1) != std::string::npos) return true;
    if (MatchesOne(patterns, std::string_view(name).substr(name.rfind('/') + 1))) taken.Append(file);
    return true;
  });
  return taken;
}

}  // namespace yres
