// The package functions, on the default watcher.
#include <mutex>
#include <optional>

#include "os/yfsnotify/yfsnotify.h"

namespace yfsnotify {
namespace {

// The default watcher, made on first use; a failed creation leaves nothing,
// so the next use tries again.
rt::Result<Watcher> DefaultWatcher() {
  static std::mutex* const mu = new std::mutex;
  static std::optional<Watcher>* const watcher = new std::optional<Watcher>;
  std::lock_guard lock(*mu);
  if (*watcher) return {**watcher, nullptr};
  auto [made, err] = New();
  if (err) return {Watcher(), err};
  *watcher = made;
  return {std::move(made), nullptr};
}

}  // namespace

AddResult Add(std::string_view path, CallbackFunc callback, bool recursive, Op ops) {
  return AddOnce("", path, std::move(callback), recursive, ops);
}

AddResult AddOnce(std::string_view name, std::string_view path, CallbackFunc callback, bool recursive, Op ops) {
  auto [w, err] = DefaultWatcher();
  if (err) return {nullptr, err};
  return w.AddOnce(name, path, std::move(callback), recursive, ops);
}

rt::error Remove(std::string_view path) {
  auto [w, err] = DefaultWatcher();
  if (err) return err;
  return w.Remove(path);
}

}  // namespace yfsnotify
