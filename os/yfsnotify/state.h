// A watcher's state, shared by its handles and its two loops.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "container/yqueue/yqueue.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "os/ycache/ycache.h"
#include "os/yfsnotify/host_watcher.h"
#include "os/yfsnotify/yfsnotify.h"

namespace yfsnotify::detail {

// An event on its way through the event queue.
struct QueuedEvent {
  YX_RECORD(QueuedEvent, "github.com/yondo/yx/os/yfsnotify");
  std::shared_ptr<Event> event;
};

struct WatcherState : std::enable_shared_from_this<WatcherState> {
  explicit WatcherState(std::unique_ptr<HostWatcher> h) : host(std::move(h)) {}

  AddResult AddOnce(std::string_view name, std::string_view path, CallbackFunc callback, bool recursive, Op ops);
  rt::error Remove(std::string_view path);
  void RemoveCallback(rt::Int id);
  rt::error Close();

  // The watch loop: host events through the repeat filter into the queue.
  void WatchLoop();
  // The event loop: each queued event to its callbacks.
  void EventLoop();

  const std::unique_ptr<HostWatcher> host;
  const yqueue::Queue events = yqueue::New();
  // The texts of the events of the last millisecond.
  const rt::Ptr<ycache::Cache> recent = ycache::New();

  // The names AddOnce used; its whole add step runs under names_mu.
  std::mutex names_mu;
  std::unordered_set<std::string> names;

  // The callbacks by absolute path, in registration order.
  mutable std::mutex callbacks_mu;
  std::unordered_map<std::string, std::vector<CallbackPtr>> callbacks;

  // Set once by Close; no event is queued after it is.
  std::mutex close_mu;
  std::atomic<bool> closed{false};

 private:
  rt::Result<CallbackPtr> Register(std::string_view name, std::string_view path, CallbackFunc callback,
                                   bool recursive, Op ops);
  // What the host is to report of path: for a file whose callbacks all
  // name fewer operations, the operations they name; else all. Under
  // callbacks_mu.
  Op WantedLocked(const std::string& path) const;
  // Adds the host watch of every folder of the tree, each success logged
  // with log_format, each failure, wrapped with its folder, given to failed.
  void AddTree(const std::string& root, std::string_view log_format, const std::function<void(rt::error)>& failed);
  // The callbacks of an event at path: those of the path, of its folder,
  // and the recursive ones of every folder above. Under callbacks_mu.
  std::vector<CallbackPtr> GatherLocked(const std::string& path) const;
  // Whether the path or a folder above it has callbacks. Under callbacks_mu.
  bool HasCallbacksAtOrAboveLocked(const std::string& path) const;
  void Queue(RawEvent raw);
  void Repair(Event& event);
};

// Calls the callback on a task of its own; when it raises the exit signal,
// the watcher removes it.
void StartCall(const std::shared_ptr<WatcherState>& watcher, const CallbackPtr& callback, const EventPtr& event);

}  // namespace yfsnotify::detail
