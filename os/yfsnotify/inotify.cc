// The host watcher on Linux: one inotify instance, an eventfd that wakes the
// reading loop at Close, and the watched paths by watch descriptor.
#ifdef __linux__

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "os/yfsnotify/host_watcher.h"
#include "os/yfsnotify/inotify_records.h"

namespace yfsnotify::detail {
namespace {

// The host's events for the operations.
std::uint32_t MaskOf(Op ops) {
  std::uint32_t mask = 0;
  if (ops & CREATE) mask |= IN_CREATE | IN_MOVED_TO;
  if (ops & WRITE) mask |= IN_MODIFY;
  if (ops & REMOVE) mask |= IN_DELETE | IN_DELETE_SELF;
  if (ops & RENAME) mask |= IN_MOVED_FROM | IN_MOVE_SELF;
  if (ops & CHMOD) mask |= IN_ATTRIB;
  return mask;
}

Op OpsOf(std::uint32_t mask) {
  Op ops = 0;
  if (mask & (IN_CREATE | IN_MOVED_TO)) ops |= CREATE;
  if (mask & IN_MODIFY) ops |= WRITE;
  if (mask & (IN_DELETE | IN_DELETE_SELF)) ops |= REMOVE;
  if (mask & (IN_MOVED_FROM | IN_MOVE_SELF)) ops |= RENAME;
  if (mask & IN_ATTRIB) ops |= CHMOD;
  return ops;
}

rt::error Errno() { return std::make_shared<platform::Errno>(errno); }

}  // namespace

struct HostWatcher::Impl {
  std::mutex mu;
  int fd = -1;
  int wake = -1;
  bool closed = false;
  std::unordered_map<std::string, int> wds;
  std::unordered_map<int, std::string> paths;

  void CloseDescriptors() {
    if (fd >= 0) ::close(fd);
    if (wake >= 0) ::close(wake);
    fd = wake = -1;
  }

  // The event of a record, or no operations when it has none to report.
  RawEvent EventOf(const InotifyRecord& r) {
    std::lock_guard lock(mu);
    const auto it = paths.find(r.wd);
    if (it == paths.end()) return {};
    if (r.mask & IN_IGNORED) {
      // The kernel dropped the watch (removed, or its file is gone). A
      // watch added again for the path since then has another descriptor.
      const auto wd = wds.find(it->second);
      if (wd != wds.end() && wd->second == r.wd) wds.erase(wd);
      paths.erase(it);
      return {};
    }
    return {r.name.empty() ? it->second : it->second + "/" + std::string(r.name), OpsOf(r.mask)};
  }
};

HostWatcher::HostWatcher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HostWatcher::~HostWatcher() { impl_->CloseDescriptors(); }

rt::Result<std::unique_ptr<HostWatcher>> HostWatcher::Open() {
  auto impl = std::make_unique<Impl>();
  impl->fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (impl->fd < 0) return {nullptr, Errno()};
  impl->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (impl->wake < 0) {
    const rt::error err = Errno();
    impl->CloseDescriptors();
    return {nullptr, err};
  }
  return {std::unique_ptr<HostWatcher>(new HostWatcher(std::move(impl))), nullptr};
}

rt::error HostWatcher::Add(const std::string& path, Op ops) {
  std::lock_guard lock(impl_->mu);
  if (impl_->closed) return yerror::New("inotify instance already closed");
  // Added to the events of a watch the file has (through this path or
  // another), so no caller's events are lost.
  const int wd = ::inotify_add_watch(impl_->fd, path.c_str(), MaskOf(ops) | IN_MASK_ADD);
  if (wd < 0) return Errno();
  impl_->wds[path] = wd;
  impl_->paths[wd] = path;
  return nullptr;
}

rt::error HostWatcher::Remove(const std::string& path) {
  std::lock_guard lock(impl_->mu);
  if (impl_->closed) return yerror::New("inotify instance already closed");
  const auto it = impl_->wds.find(path);
  if (it == impl_->wds.end()) return yerror::Newf("can't remove non-existent inotify watch for: %s", path);
  const int wd = it->second;
  impl_->wds.erase(it);
  const auto p = impl_->paths.find(wd);
  if (p != impl_->paths.end() && p->second == path) impl_->paths.erase(p);
  if (::inotify_rm_watch(impl_->fd, wd) != 0) return Errno();
  return nullptr;
}

rt::error HostWatcher::Close() {
  std::lock_guard lock(impl_->mu);
  if (impl_->closed) return nullptr;
  impl_->closed = true;
  const std::uint64_t one = 1;
  if (::write(impl_->wake, &one, sizeof one) != sizeof one) return Errno();
  return nullptr;
}

void HostWatcher::Run(const std::function<void(RawEvent)>& event, const std::function<void(rt::error)>& error) {
  // Room for many records; aligned as the kernel's struct is.
  alignas(inotify_event) char buf[64 * 1024];
  pollfd fds[2] = {{impl_->fd, POLLIN, 0}, {impl_->wake, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      error(Errno());
      break;
    }
    if (fds[1].revents != 0) break;
    const ssize_t n = ::read(impl_->fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      error(Errno());
      break;
    }
    DecodeInotifyRecords({buf, static_cast<std::size_t>(n)}, [&](const InotifyRecord& r) {
      if (r.mask & IN_Q_OVERFLOW) {
        error(yerror::New("inotify event queue overflowed: events were lost"));
        return;
      }
      RawEvent e = impl_->EventOf(r);
      if (e.Ops != 0) event(std::move(e));
    });
    // Events that come meanwhile wait in the kernel's queue, which merges
    // an event into an identical one before it; so a busy writer does not
    // wake this task at every write, and what is read together is what the
    // repeat filter would have merged anyway.
    ::usleep(1000);
  }
  std::lock_guard lock(impl_->mu);
  impl_->closed = true;
  impl_->CloseDescriptors();
}

}  // namespace yfsnotify::detail

#endif  // __linux__
