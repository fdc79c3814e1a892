#include <atomic>
#include <mutex>
#include <optional>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/intlog/intlog.h"
#include "os/yfile/yfile.h"
#include "os/yfsnotify/yfsnotify.h"
#include "os/yres/yres.h"
#include "os/yspath/yspath.h"
#include "os/yview/internal.h"
#include "os/yview/yview.h"
#include "text/ystr/ystr.h"

namespace yview {

namespace {

// The prefixes tried in the packed tree, in order.
constexpr std::string_view kResourceTryFolders[] = {
    "template/",          "template",          "/template",          "/template/",
    "resource/template/", "resource/template", "/resource/template", "/resource/template/"};
// The sub-folders tried under each search folder on disk, in order.
constexpr std::string_view kLocalSystemTryFolders[] = {"", "template/", "resource/template"};
constexpr std::string_view kTrailing = " /\\";

std::string JoinFolder(std::string_view folder, std::string_view sub) {
  return sub.empty() ? std::string(folder) : ystr::TrimRight(yfile::Join(folder, sub), kTrailing);
}

}  // namespace

rt::Result<View::FileCacheItem> View::CachedFile(const rt::Context& ctx, const std::string& file) {
  {
    std::shared_lock lock(fileCacheMap->mu);
    if (auto it = fileCacheMap->items.find(file); it != fileCacheMap->items.end()) return {it->second, nullptr};
  }
  std::unique_lock lock(fileCacheMap->mu);
  if (auto it = fileCacheMap->items.find(file); it != fileCacheMap->items.end()) return {it->second, nullptr};
  auto [item, err] = LookUpFile(ctx, file);
  if (err) return {{}, err};
  fileCacheMap->items.emplace(file, item);
  return {std::move(item), nullptr};
}

rt::Result<View::FileCacheItem> View::LookUpFile(const rt::Context& ctx, const std::string& file) {
  if (!yres::IsEmpty()) {
    auto packed = [&file](std::string_view folder) -> std::optional<FileCacheItem> {
      rt::Ptr<yres::File> entry = yres::Get(std::string(folder) + file);
      if (!entry) return std::nullopt;
      return FileCacheItem{entry->Name(), std::string(folder), rt::ToString(entry->Content())};
    };
    for (std::string_view prefix : kResourceTryFolders)
      if (auto item = packed(prefix)) return {std::move(*item), nullptr};
    for (const std::string& folder : searchPaths)
      for (std::string_view prefix : kResourceTryFolders)
        if (auto item = packed(folder + std::string(prefix))) return {std::move(*item), nullptr};
  }
  FileCacheItem item;
  if (yfile::Exists(file)) {
    item.path = yfile::RealPath(file);
    item.folder = yfile::Dir(item.path);
  } else {
    for (const std::string& search_path : searchPaths) {
      const std::string folder = ystr::TrimRight(search_path, kTrailing);
      for (std::string_view sub : kLocalSystemTryFolders) {
        auto [found, is_dir] = yspath::Search(folder, ystr::TrimRight(JoinFolder(sub, file), kTrailing));
        if (found.empty()) continue;
        item.path = std::move(found);
        item.folder = JoinFolder(folder, sub);
        break;
      }
      if (!item.path.empty()) break;
    }
  }
  if (item.path.empty()) {
    if (detail::ErrorPrintEnabled()) {
      std::string message;
      if (searchPaths.Empty()) {
        message = rt::Sprintf("cannot find template file \"%s\" with no path set/add", file);
      } else {
        message = rt::Sprintf("cannot find template file \"%s\" in following paths:", file);
        rt::Int n = 0;
        for (const std::string& folder : searchPaths)
          for (std::string_view sub : kLocalSystemTryFolders)
            message += rt::Sprintf("\n%d. %s/%s", ++n, folder, sub);
      }
      detail::PrintError(ctx, message);
    }
    return {{}, yerror::NewCodef(ycode::CodeInvalidParameter, "template file \"%s\" not found", file)};
  }
  // Read from the disk, not through the content cache: that cache drops a
  // file on a watch of its own, which may run after the view's, and a read
  // between the two would keep the old text until the next change.
  item.content = rt::ToString(yfile::GetBytes(item.path));
  WatchFolder(item.folder);
  return {std::move(item), nullptr};
}

// One watch per folder and view: a change drops the view's files and the
// prepared templates once, and the next lookup watches again. A watch
// leaves the view's record when it fires, under the cache's lock, so a
// lookup racing with it places the next watch instead of taking the leaving
// one for it; a late event of a replaced watch changes nothing.
void View::WatchFolder(const std::string& folder) {
  static std::atomic<std::uint64_t> last_token{0};
  if (fileCacheMap->watched.contains(folder)) return;
  const std::uint64_t token = ++last_token;
  std::weak_ptr<FileCache> weak = fileCacheMap;
  auto [callback, err] = yfsnotify::Add(folder, [weak, folder, token](const yfsnotify::EventPtr&) {
    if (std::shared_ptr<FileCache> cache = weak.lock()) {
      std::unique_lock lock(cache->mu);
      auto it = cache->watched.find(folder);
      if (it == cache->watched.end() || it->second != token) yfsnotify::Exit();
      cache->watched.erase(it);
      cache->items.clear();
    }
    detail::ClearTemplates();
    yfsnotify::Exit();
  });
  if (err) intlog::Printf(rt::Background(), "%+v", err);
  if (callback) fileCacheMap->watched.emplace(folder, token);
}

}  // namespace yview
