// Calls of callbacks and the exit signal by which a callback removes itself.
#include "internal/rt/task.h"
#include "os/yfsnotify/state.h"

namespace yfsnotify {
namespace {

// Raised by Exit. Of no other type and caught only around a callback's
// call, so no catch of Panic, std::exception or anything else takes it.
struct ExitSignal {};

}  // namespace

void Exit() { throw ExitSignal{}; }

namespace detail {

void StartCall(const std::shared_ptr<WatcherState>& watcher, const CallbackPtr& callback, const EventPtr& event) {
  rt::GoCatching<ExitSignal>([callback, event] { callback->Func(event); },
                             [watcher, id = callback->Id](const ExitSignal&) { watcher->RemoveCallback(id); });
}

}  // namespace detail
}  // namespace yfsnotify
