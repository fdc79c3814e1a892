// Watching files and folders for changes. Callbacks registered on a path
// are called, each call on a task of its own, for changes of the path
// itself and of the entries directly in it; recursive callbacks (the
// default) also for entries deeper down, and new folders below them are
// watched as they appear.
//
//   auto [cb, err] = yfsnotify::Add("/srv/app/config", [](const yfsnotify::EventPtr& e) {
//     if (e->IsWrite()) Reload(e->Path);
//   });
//   ...
//   yfsnotify::Exit();   // inside a callback: removes that callback
//
// Identical events (same path, same operations) that follow within a
// millisecond are delivered once. When an editor replaces a watched file,
// the watch moves to the new file and callbacks see RENAME; a rename onto
// a path that exists again is seen as CHMOD.
//
// The package functions use the default watcher, made on first use and
// never closed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "internal/rt/error.h"
#include "internal/rt/scalar.h"

namespace yfsnotify {

// A set of operation bits.
using Op = std::uint32_t;
inline constexpr Op CREATE = 1;
inline constexpr Op WRITE = 2;
inline constexpr Op REMOVE = 4;
inline constexpr Op RENAME = 8;
inline constexpr Op CHMOD = 16;
// Every operation: what a callback is called for unless it names fewer.
inline constexpr Op AllOps = CREATE | WRITE | REMOVE | RENAME | CHMOD;

class Watcher;

namespace detail {
struct WatcherState;
}

// What the host reported.
struct RawEvent {
  std::string Name;
  Op Ops = 0;
};

// One delivered change, shared by every callback that receives it.
struct Event {
  RawEvent raw;
  std::string Path;
  // The operations, as rewritten for the callbacks (see above).
  Op Ops = 0;
  // The watcher that delivered it, held weakly: an event a callback keeps
  // never keeps a watcher alive. Empty once that watcher has been closed
  // and its last handle dropped.
  std::optional<yfsnotify::Watcher> Watcher() const;
  std::weak_ptr<detail::WatcherState> watcher;

  // The raw event: its path as a quoted Go string, ": ", and the names of
  // its raw operations in the order CREATE, REMOVE, WRITE, RENAME, CHMOD
  // joined by "|".
  std::string String() const;
  bool IsCreate() const { return (Ops & CREATE) != 0; }
  bool IsWrite() const { return (Ops & WRITE) != 0; }
  bool IsRemove() const { return (Ops & REMOVE) != 0; }
  bool IsRename() const { return (Ops & RENAME) != 0; }
  bool IsChmod() const { return (Ops & CHMOD) != 0; }
};
using EventPtr = std::shared_ptr<const Event>;

using CallbackFunc = std::function<void(const EventPtr& event)>;

// A registered callback.
struct Callback {
  rt::Int Id;         // unique in the process, from 1
  CallbackFunc Func;
  std::string Path;   // absolute
  std::string name;   // given to AddOnce, or empty
  bool recursive = true;
  // The operations it is called for (after the rewriting above).
  Op ops = AllOps;
};
using CallbackPtr = std::shared_ptr<const Callback>;

// What Add and AddOnce give: the callback (null when nothing was added)
// and an error.
struct [[nodiscard]] AddResult {
  CallbackPtr callback;
  rt::error err;
};

// A watcher: a shared handle; its tasks keep it alive until Close. A
// default-made handle is no watcher (what a failed New gives); its
// operations panic as a nil pointer does.
class Watcher {
 public:
  Watcher() = default;

  // AddOnce with an empty name.
  AddResult Add(std::string_view path, CallbackFunc callback, bool recursive = true, Op ops = AllOps) const;
  // Does nothing (no callback, no error) while a callback added under the
  // same non-empty name is registered. A missing path fails with
  // CodeInvalidParameter and registers nothing; a failed host watch is an
  // error, but the callback stays registered. The callback is called only
  // for events with one of ops; when every callback of a file (not a
  // folder) names fewer operations, the host is asked to report only those
  // for it, so that, say, writes to a file watched for its removal cost
  // the watcher nothing.
  AddResult AddOnce(std::string_view name, std::string_view path, CallbackFunc callback, bool recursive = true,
                    Op ops = AllOps) const;
  // Drops every callback of the path and the host watches below it that no
  // remaining callback needs.
  rt::error Remove(std::string_view path) const;
  void RemoveCallback(rt::Int id) const;
  // Ends the watcher's tasks; callbacks stay but receive nothing more.
  rt::error Close() const;

 private:
  friend rt::Result<Watcher> New();
  friend struct Event;
  explicit Watcher(std::shared_ptr<detail::WatcherState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::WatcherState> state_;
};

// A running watcher.
rt::Result<Watcher> New();

// The forms above on the default watcher; they fail with the error of its
// creation while it cannot be made.
AddResult Add(std::string_view path, CallbackFunc callback, bool recursive = true, Op ops = AllOps);
AddResult AddOnce(std::string_view name, std::string_view path, CallbackFunc callback, bool recursive = true,
                  Op ops = AllOps);
rt::error Remove(std::string_view path);

// Inside a callback: ends the call and removes the callback. The signal is
// an exception of a type of its own, so no catch but the watcher's takes
// it; called outside a callback it ends the process.
[[noreturn]] void Exit();

}  // namespace yfsnotify
