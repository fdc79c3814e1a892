// Making a watcher, registering and removing callbacks, closing.
#include <algorithm>
#include <utility>

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/intlog/intlog.h"
#include "internal/platform/platform.h"
#include "internal/rt/runtime_error.h"
#include "internal/rt/task.h"
#include "os/yfsnotify/paths.h"
#include "os/yfsnotify/registry.h"
#include "os/yfsnotify/state.h"

namespace yfsnotify {
namespace detail {
namespace {

// Keeps callbacks in step with the host's watches. Registration files a callback under its
// absolute path, asks the host to watch that path, then stores the callback for lookup by id;
// removal undoes the path and id entries. AddOnce holds names_mu while Register takes
// callbacks_mu, so code needing both must lock in that order. The public Watcher methods forward
// to one shared state, which the two tasks started by New also hold.
const rt::Context kCtx = rt::Background();

}  // namespace

rt::Result<CallbackPtr> WatcherState::Register(std::string_view name, std::string_view path,
                                               CallbackFunc callback, bool recursive, Op ops) {
  const std::string abs = platform::AbsPath(path);
  if (abs.empty() || !PathExists(abs)) {
    // The message quotes the path as the caller gave it, not the resolved one.
    return {nullptr, yerror::NewCodef(ycode::CodeInvalidParameter, "\"%s\" does not exist", path)};
  }
  auto made = std::make_shared<Callback>();
  made->Id = NextCallbackId();
  made->Func = std::move(callback);
  made->Path = abs;
  made->name = std::string(name);
  made->recursive = recursive;
  made->ops = ops;
  const CallbackPtr cb = std::move(made);
  Op wanted;
  {
    std::lock_guard lock(callbacks_mu);
    callbacks[abs].push_back(cb);
    // Computed after the push and under the same lock, so the new callback's operations are
    // included.
    wanted = WantedLocked(abs);
  }
  rt::error err;
  if (rt::error add = host->Add(abs, wanted)) {
    err = yerror::Wrapf(add, "add watch failed for path \"%s\"", abs);
  } else {
    intlog::Printf(kCtx, "watcher adds monitor for: %s", abs);
  }
  StoreCallback(cb);
  return {cb, err};
}

// A folder that fails is handed to failed and the walk goes on, so one bad folder does not leave
// the rest unwatched.
void WatcherState::AddTree(const std::string& root, std::string_view log_format,
                           const std::function<void(rt::error)>& failed) {
  WalkTree(root, Walk::kFolders, [&](const std::string& folder) {
    if (rt::error err = host->Add(folder, AllOps)) {
      failed(yerror::Wrapf(err, "add watch failed for path \"%s\"", folder));
    } else {
      intlog::Printf(kCtx, log_format, folder);
    }
  });
}

AddResult WatcherState::AddOnce(std::string_view name, std::string_view path, CallbackFunc callback,
                                bool recursive, Op ops) {
  // Held from the lookup to the insert, so two calls with one name cannot both register. The name
  // is taken only once a callback exists: a missing path leaves it free.
  std::lock_guard lock(names_mu);
  if (!name.empty() && names.contains(std::string(name))) return {nullptr, nullptr};
  auto [cb, err] = Register(name, path, std::move(callback), recursive, ops);
  if (!cb) return {nullptr, err};
  if (recursive && IsFolder(cb->Path)) {
    // Of several failures the first is reported.
    rt::error tree;
    AddTree(cb->Path, "watcher adds monitor for: %s", [&](rt::error failure) {
      if (!tree) tree = std::move(failure);
    });
    if (tree) err = tree;
  }
  if (!name.empty()) names.insert(std::string(name));
  return {cb, err};
}

// The caller holds callbacks_mu. For a file the callbacks' bits are joined: CHMOD | REMOVE (20)
// beside WRITE (2) gives 22.
Op WatcherState::WantedLocked(const std::string& path) const {
  const auto it = callbacks.find(path);
  if (it == callbacks.end() || IsFolder(path)) return AllOps;
  Op wanted = 0;
  for (const CallbackPtr& cb : it->second) wanted |= cb->ops;
  return wanted;
}

// Climbs until a path is its own parent, looking up each step first, so the root is checked too:
// /a/b, /a, then /. A key alone counts, whatever its callbacks' recursive flag.
bool WatcherState::HasCallbacksAtOrAboveLocked(const std::string& path) const {
  for (std::string p = path;; p = ParentDir(p)) {
    if (callbacks.contains(p)) return true;
    if (ParentDir(p) == p) return false;
  }
}

// Names stay taken: the ids are gone afterwards, so a later RemoveCallback returns before it
// reaches names.
rt::error WatcherState::Remove(std::string_view path) {
  const std::string abs = platform::AbsPath(path);
  std::vector<CallbackPtr> removed;
  {
    std::lock_guard lock(callbacks_mu);
    const auto it = callbacks.find(abs);
    if (it != callbacks.end()) {
      removed = std::move(it->second);
      callbacks.erase(it);
    }
  }
  for (const CallbackPtr& cb : removed) static_cast<void>(TakeCallback(cb->Id));
  WalkTree(abs, Walk::kEntriesSorted, [&](const std::string& entry) {
    // Covers both the check and the host call. A Register that files its callback later also calls
    // host->Add later, so its watch is not undone here.
    std::lock_guard lock(callbacks_mu);
    if (HasCallbacksAtOrAboveLocked(entry)) return;
    if (rt::error err = host->Remove(entry)) intlog::Printf(kCtx, "%+v", err);
  });
  // Only this failure reaches the caller; those of single entries are logged.
  if (rt::error err = host->Remove(abs)) return yerror::Wrapf(err, "remove watch failed for path \"%s\"", abs);
  return nullptr;
}

// An id no longer stored is ignored.
void WatcherState::RemoveCallback(rt::Int id) {
  const CallbackPtr cb = TakeCallback(id);
  if (!cb) return;
  {
    std::lock_guard lock(callbacks_mu);
    const auto it = callbacks.find(cb->Path);
    if (it != callbacks.end()) {
      std::erase_if(it->second, [id](const CallbackPtr& c) { return c->Id == id; });
      // An empty list must not stay, as HasCallbacksAtOrAboveLocked looks only for the key and
      // would keep watches nobody needs.
      if (it->second.empty()) callbacks.erase(it);
    }
  }
  if (!cb->name.empty()) {
    std::lock_guard lock(names_mu);
    names.erase(cb->name);
  }
}

rt::error WatcherState::Close() {
  {
    std::lock_guard lock(close_mu);
    // exchange gives the old value, so only the first call goes on to close anything.
    if (closed.exchange(true)) return nullptr;
  }
  events.Close();
  if (rt::error err = host->Close()) intlog::Printf(kCtx, "%+v", err);
  if (rt::error err = recent->Close(kCtx)) intlog::Printf(kCtx, "%+v", err);
  return nullptr;
}

}  // namespace detail

rt::Result<Watcher> New() {
  auto [host, err] = detail::HostWatcher::Open();
  if (err) {
    intlog::Printf(rt::Background(), "New watcher failed: %v", err);
    return {Watcher(), err};
  }
  auto state = std::make_shared<detail::WatcherState>(std::move(host));
  // Each task copies the shared pointer, so the state outlives the last handle until both loops
  // return.
  rt::Go([state] { state->WatchLoop(); });
  rt::Go([state] { state->EventLoop(); });
  return {Watcher(std::move(state)), nullptr};
}

namespace {

detail::WatcherState& StateOf(const std::shared_ptr<detail::WatcherState>& state) {
  if (!state) rt::PanicNilDereference();
  return *state;
}

}  // namespace

// An empty name skips the names set, so the same path can be added repeatedly.
AddResult Watcher::Add(std::string_view path, CallbackFunc callback, bool recursive, Op ops) const {
  return AddOnce("", path, std::move(callback), recursive, ops);
}

AddResult Watcher::AddOnce(std::string_view name, std::string_view path, CallbackFunc callback, bool recursive,
                           Op ops) const {
  return StateOf(state_).AddOnce(name, path, std::move(callback), recursive, ops);
}

rt::error Watcher::Remove(std::string_view path) const { return StateOf(state_).Remove(path); }

void Watcher::RemoveCallback(rt::Int id) const { StateOf(state_).RemoveCallback(id); }

rt::error Watcher::Close() const { return StateOf(state_).Close(); }

std::optional<yfsnotify::Watcher> Event::Watcher() const {
  // lock gives an owning pointer or null in one step, so the state cannot vanish between the test
  // and the new handle.
  std::shared_ptr<detail::WatcherState> state = watcher.lock();
  if (!state) return std::nullopt;
  return yfsnotify::Watcher(std::move(state));
}

}  // namespace yfsnotify
