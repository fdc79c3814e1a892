// The search folders of a file adapter.
#include <algorithm>
#include <mutex>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/intlog/intlog.h"
#include "internal/rt/format.h"
#include "os/ycfg/internal.h"
#include "os/yfile/yfile.h"
#include "os/yres/yres.h"
#include "os/yspath/yspath.h"

namespace ycfg {
namespace {

bool Contains(const std::vector<std::string>& paths, std::string_view path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// The folder that path names for SetPath or AddPath (op): an entry of the
// default resource tree, a path on disk, or a folder found below one of
// the search folders.
rt::Result<std::string> Resolve(const detail::FileState& state, std::string_view op, std::string_view path) {
  std::string folder;
  bool isDir = false;
  // The resource tree is asked before the disk, and a path found there is kept as given, not
  // turned into an absolute one.
  if (rt::Ptr<yres::File> entry = yres::Get(path)) {
    folder = path;
    isDir = entry->FileInfo().IsDir();
  } else {
    folder = yfile::RealPath(path);
    if (folder.empty()) {
      // Resolve takes searchMu itself, here and again for the error text, so callers must not hold
      // it yet.
      std::shared_lock lock(state.searchMu);
      for (const std::string& root : state.searchPaths) {
        if (folder = yspath::Search(root, path).first; !folder.empty()) break;
      }
    }
    isDir = !folder.empty() && yfile::IsDir(folder);
  }
  // Something found that is not a folder is an error of its own; the search does not go on to look
  // for a folder of that name.
  if (!folder.empty() && !isDir) {
    return {"", yerror::NewCodef(ycode::CodeInvalidParameter, "%s failed: path \"%s\" should be directory type", op,
                                 path)};
  }
  if (!folder.empty()) return {folder, nullptr};
  std::shared_lock lock(state.searchMu);
  if (state.searchPaths.empty()) return {"", yerror::Newf("%s failed: path \"%s\" does not exist", op, path)};
  std::string text = rt::Sprintf("%s failed: cannot find directory \"%s\" in following paths:", op, path);
  int n = 0;
  for (const std::string& root : state.searchPaths) text += rt::Sprintf("\n%d. %s", ++n, root);
  return {"", yerror::Newf("%s", text)};
}

}  // namespace

rt::error AdapterFile::SetPath(std::string_view path) {
  auto [folder, err] = Resolve(*state_, "SetPath", path);
  if (err) return err;
  {
    // Both locks are held over the clear and the assignment, so a holder of docsMu never sees old
    // documents beside the new list. Code that needs both must take docsMu first, as here, or two
    // tasks can block each other.
    std::unique_lock docs(state_->docsMu);
    std::unique_lock paths(state_->searchMu);
    // This returns before the clear: with folders one and two, SetPath of two keeps both folders
    // and the parsed documents.
    if (Contains(state_->searchPaths, folder)) return nullptr;
    state_->docs.clear();
    state_->searchPaths.assign(1, folder);
  }
  intlog::Print(rt::Background(), "SetPath:", folder);
  return nullptr;
}

rt::error AdapterFile::AddPaths(std::initializer_list<std::string_view> paths) {
  for (std::string_view path : paths) {
    // Each folder is resolved after the earlier ones were added, so a relative name may be found
    // below a folder from the same call. On an error the folders already added stay.
    auto [folder, err] = Resolve(*state_, "AddPath", path);
    if (err) return err;
    {
      std::unique_lock lock(state_->searchMu);
      // The check and the append share one lock, so two tasks adding the same folder cannot both
      // append it.
      if (Contains(state_->searchPaths, folder)) continue;
      state_->searchPaths.push_back(folder);
    }
    intlog::Print(rt::Background(), "AddPath:", folder);
  }
  return nullptr;
}

rt::Strings AdapterFile::GetPaths() const {
  std::shared_lock lock(state_->searchMu);
  return rt::Strings(state_->searchPaths.begin(), state_->searchPaths.end());
}

}  // namespace ycfg
