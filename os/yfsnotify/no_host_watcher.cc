// Hosts without a change-notification layer: no watcher can be made.
#ifndef __linux__

#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "os/yfsnotify/host_watcher.h"

namespace yfsnotify::detail {

// Empty, but defined ahead of the constructor and destructor, because unique_ptr needs the
// complete type to delete it.
struct HostWatcher::Impl {};

HostWatcher::HostWatcher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HostWatcher::~HostWatcher() = default;

rt::Result<std::unique_ptr<HostWatcher>> HostWatcher::Open() {
  return {nullptr, yerror::NewCode(ycode::CodeNotSupported, "file watching is not available on this platform")};
}

// This and the three below exist so that callers link; Open is the one public way to an instance
// and gives none here.
rt::error HostWatcher::Add(const std::string&, Op) { return nullptr; }
rt::error HostWatcher::Remove(const std::string&) { return nullptr; }
rt::error HostWatcher::Close() { return nullptr; }
void HostWatcher::Run(const std::function<void(RawEvent)>&, const std::function<void(rt::error)>&) {}

}  // namespace yfsnotify::detail

#endif  // !__linux__
