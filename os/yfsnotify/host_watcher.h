// The host's change notification, as the watcher needs it: watches added
// and removed by path, and one reading loop that hands out each change (the
// watched path, or folder/name for an entry of a watched folder, with the
// five operation bits) and each failure of the facility.
//
// On Linux it is inotify (inotify.cc); elsewhere Open fails, as file
// watching is not available there.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "internal/rt/error.h"
#include "os/yfsnotify/yfsnotify.h"

namespace yfsnotify::detail {

class HostWatcher {
 public:
  static rt::Result<std::unique_ptr<HostWatcher>> Open();
  ~HostWatcher();

  // Watches path for at least ops: a path watched already keeps reporting
  // what it reported.
  rt::error Add(const std::string& path, Op ops);
  rt::error Remove(const std::string& path);
  // Ends Run; later adds and removes fail. A second call does nothing.
  rt::error Close();

  // Reads until Close, calling event and error on the calling task.
  void Run(const std::function<void(RawEvent event)>& event, const std::function<void(rt::error err)>& error);

  struct Impl;

 private:
  explicit HostWatcher(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace yfsnotify::detail
