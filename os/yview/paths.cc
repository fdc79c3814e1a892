/*
 * Turns a folder name given to a view into an entry of its search list. The name is tried in the
 * packed tree, then on disk, then under the folders already listed, and the hit must be a
 * directory. When the list changes, the files the view has looked up so far are forgotten, so that
 * later lookups go by the new list.
 */
#include <algorithm>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "os/yfile/yfile.h"
#include "os/yres/yres.h"
#include "os/yspath/yspath.h"
#include "os/yview/internal.h"
#include "os/yview/yview.h"

namespace yview {

rt::error View::SetPath(std::string_view path) { return SetFolder(path, true); }

rt::error View::AddPath(std::string_view path) { return SetFolder(path, false); }

rt::error View::SetFolder(std::string_view path, bool replace) {
  const char* caller = replace ? "View.SetPath" : "View.AddPath";
  std::string found;
  bool is_dir = false;
  if (rt::Ptr<yres::File> entry = yres::Get(path)) {
    found = std::string(path);
    is_dir = entry->FileInfo().IsDir();
  } else if (std::string real = yfile::RealPath(path); !real.empty()) {
    found = std::move(real);
    is_dir = yfile::IsDir(found);
  } else {
    // The first listed folder with a hit decides, even if the hit turns out to be a plain file and
    // is refused below.
    for (const std::string& folder : searchPaths) {
      auto [hit, hit_is_dir] = yspath::Search(folder, path);
      if (hit.empty()) continue;
      found = std::move(hit);
      is_dir = hit_is_dir;
      break;
    }
  }
  rt::error err;
  if (found.empty())
    err = yerror::NewCodef(ycode::CodeInvalidParameter, "%s failed: path \"%s\" does not exist", caller, path);
  else if (!is_dir)
    err = yerror::NewCodef(ycode::CodeInvalidParameter, "%s failed: path \"%s\" should be directory type", caller, path);
  if (err) {
    if (detail::ErrorPrintEnabled()) detail::PrintError(rt::Background(), err->Error());
    return err;
  }
  if (std::find(searchPaths.begin(), searchPaths.end(), found) != searchPaths.end()) return nullptr;
  if (replace) searchPaths = rt::Strings{found};
  else searchPaths.Append(found);
  ClearFileCache();
  return nullptr;
}

void View::ClearFileCache() {
  // Rendering on other tasks may use the same map, so it is emptied under the write lock.
  std::unique_lock lock(fileCacheMap->mu);
  fileCacheMap->items.clear();
}

}  // namespace yview
