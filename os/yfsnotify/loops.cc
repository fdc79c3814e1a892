// The watch loop and the event loop of a watcher.
#include <utility>

#include "internal/intlog/intlog.h"
#include "os/yfsnotify/paths.h"
#include "os/yfsnotify/state.h"
#include "os/ytime/std_time.h"

namespace yfsnotify::detail {
namespace {

const rt::Context kCtx = rt::Background();

// Identical events within this span are delivered once.
const ytime::Duration kRepeatEventFilterDuration = ytime::Millisecond;

void LogError(const rt::error& err) { intlog::Printf(kCtx, "%+v", err); }

}  // namespace

void WatcherState::WatchLoop() {
  host->Run([this](RawEvent raw) { Queue(std::move(raw)); }, LogError);
}

// The event's text, path and operations together, is the key of the repeat filter: a WRITE and a
// CHMOD of one path within the span have different keys, two WRITEs the same one.
void WatcherState::Queue(RawEvent raw) {
  Event probe;
  probe.raw = std::move(raw);
  const rt::Any key(probe.String());
  auto [stored, err] = recent->SetIfNotExistFuncLock(
      kCtx, key,
      [&](const rt::Context&) -> rt::Result<rt::Any> {
        // One hold of close_mu spans the check of closed and the push, so code that sets closed
        // under this lock cannot slip in between.
        std::lock_guard lock(close_mu);
        if (closed.load()) return {nullptr, nullptr};
        auto event = std::make_shared<Event>();
        event->Path = probe.raw.Name;
        event->Ops = probe.raw.Ops;
        event->raw = std::move(probe.raw);
        // Weak, so an event that is queued or kept does not keep the watcher's state alive.
        event->watcher = weak_from_this();
        QueuedEvent queued;
        queued.event = std::move(event);
        events.Push(rt::Any(std::move(queued)));
        return {true, nullptr};
      },
      kRepeatEventFilterDuration);
  if (err) LogError(err);
}

// For /a/b/c.txt this takes the callbacks of that path and of /a/b, recursive or not, then just
// the recursive ones of /a and of /.
std::vector<CallbackPtr> WatcherState::GatherLocked(const std::string& path) const {
  std::vector<CallbackPtr> found;
  const auto add = [&](const std::string& at, bool recursive_only) {
    const auto it = callbacks.find(at);
    if (it == callbacks.end()) return;
    for (const CallbackPtr& cb : it->second) {
      if (!recursive_only || cb->recursive) found.push_back(cb);
    }
  };
  add(path, false);
  std::string folder = ParentDir(path);
  // The root is its own parent; going on would find its callbacks twice.
  if (folder == path) return found;
  add(folder, false);
  for (std::string up = ParentDir(folder); up != folder; folder = up, up = ParentDir(up)) add(up, true);
  return found;
}

// Call without callbacks_mu, which readd takes itself, and before callbacks are picked by
// operation, since Ops is rewritten in place: a REMOVE of a path that exists, as after a save that
// replaces the file, becomes RENAME, and a RENAME becomes CHMOD.
void WatcherState::Repair(Event& event) {
  const std::string& path = event.Path;
  const auto readd = [&](std::string_view log_format) {
    Op wanted;
    {
      std::lock_guard lock(callbacks_mu);
      wanted = WantedLocked(path);
    }
    if (rt::error err = host->Add(path, wanted)) {
      LogError(err);
    } else {
      intlog::Printf(kCtx, log_format, path);
    }
  };
  if (event.IsRemove()) {
    if (PathExists(path)) {
      readd("fake remove event, watcher re-adds monitor for: %s");
      event.Ops = RENAME;
    }
  } else if (event.IsRename()) {
    if (PathExists(path)) {
      readd("fake rename event, watcher re-adds monitor for: %s");
      event.Ops = CHMOD;
    }
  } else if (event.IsCreate()) {
    if (IsFolder(path)) {
      AddTree(path, "folder creation event, watcher adds monitor for: %s", LogError);
    } else {
      readd("file creation event, watcher adds monitor for: %s");
    }
  }
}

void WatcherState::EventLoop() {
  for (;;) {
    const rt::Any value = events.Pop();
    const QueuedEvent* queued = value.As<QueuedEvent>();
    // A value that is not a QueuedEvent ends the loop; once closed is set, events popped before it
    // are dropped.
    if (!queued) return;
    if (closed.load()) continue;
    const std::shared_ptr<Event>& event = queued->event;
    std::vector<CallbackPtr> found;
    {
      // The watch goes under the lock registration takes, so a callback
      // registered meanwhile keeps the watch its registration adds.
      std::lock_guard lock(callbacks_mu);
      found = GatherLocked(event->Path);
      // The error is dropped because an entry seen through its folder's watch may have none of its
      // own.
      if (found.empty()) static_cast<void>(host->Remove(event->Path));
    }
    if (found.empty()) continue;
    Repair(*event);
    const std::shared_ptr<WatcherState> self = shared_from_this();
    for (const CallbackPtr& cb : found) {
      if ((cb->ops & event->Ops) != 0) StartCall(self, cb, event);
    }
  }
}

}  // namespace yfsnotify::detail
