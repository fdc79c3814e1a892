#include <cerrno>
#include <utility>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "os/yfpool/pool_state.h"
#include "os/yfpool/yfpool.h"
#include "os/yfsnotify/yfsnotify.h"

namespace yfpool {
namespace detail {

PoolState::PoolState(std::string_view p, int f, yfile::FileMode m, std::chrono::nanoseconds t)
    : path(p),
      name(yfile::Basename(p)),
      flag(f),
      perm(m),
      ttl(t),
      pool(ypool::New(
          t,
          [this]() -> rt::Result<rt::Any> {
            auto [file, err] = OpenFile();
            if (err) {
              return {rt::Any(), yerror::Wrapf(err, "os.OpenFile failed with name \"%s\", flag \"%d\", perm \"%s\"",
                                               path, flag, yfile::FileModeString(perm))};
            }
            auto handle = std::make_shared<File>();
            handle->file_ = std::make_shared<yfile::File>(std::move(file));
            // Without it the first handout opens the file again.
            handle->opened_ = handle->file_->Stat().value;
            handle->pid_ = id.load();
            handle->pool_ = shared_from_this();
            return {rt::Any(rt::Ptr<File>(std::move(handle))), nullptr};
          },
          // A handle closed by its holder is not closed again.
          [](const rt::Any& value) { (void)value.Get<rt::Ptr<File>>()->file_->Close(); })) {}

rt::Result<yfile::File> PoolState::OpenFile() const {
  // Only permission bits: a pool's files are plain files.
  const int fd = platform::OpenDescriptor(path.c_str(), flag, perm & yfile::ModePerm);
  if (fd < 0) return {yfile::File(), platform::PathErrno("open", path, errno)};
  return {yfile::File(fd, path), nullptr};
}

void PoolState::WatchOnce() {
  if (init.load(std::memory_order_acquire)) return;
  bool expected = false;
  if (!init.compare_exchange_strong(expected, true)) return;
  // The watcher keeps its callbacks for good; it must not keep the pool.
  std::weak_ptr<PoolState> weak = weak_from_this();
  // A watch that cannot be added is not tried again; the handouts still
  // find a vanished file by themselves.
  (void)yfsnotify::Add(
      path,
      [weak](const yfsnotify::EventPtr& event) {
        if ((event->Ops & (yfsnotify::REMOVE | yfsnotify::RENAME)) == 0) return;
        const std::shared_ptr<PoolState> state = weak.lock();
        if (!state) yfsnotify::Exit();
        // Raised on both sides of the clearing, so that no handle opened
        // while it runs counts as current afterwards.
        state->id.fetch_add(1);
        state->pool.Clear();
        state->id.fetch_add(1);
      },
      false);
}

}  // namespace detail

Pool New(std::string_view path, int flag, yfile::FileMode perm, std::chrono::nanoseconds ttl) {
  return Pool(std::make_shared<detail::PoolState>(path, flag, perm, ttl));
}

rt::Result<rt::Ptr<yfpool::File>> Pool::File() const {
  auto [value, err] = state_->pool.Get();
  if (err) return {nullptr, err};
  rt::Ptr<yfpool::File> handle = value.Get<rt::Ptr<yfpool::File>>();
  if (rt::error refresh_err = handle->Refresh()) return {nullptr, refresh_err};
  state_->WatchOnce();
  return {std::move(handle), nullptr};
}

void Pool::Close() const { state_->pool.Close(); }

}  // namespace yfpool
