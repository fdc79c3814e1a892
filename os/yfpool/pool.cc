#include <cerrno>
#include <chrono>
#include <utility>

#include "errors/yerror/yerror.h"
#include "internal/platform/platform.h"
#include "os/yfpool/pool_state.h"
#include "os/yfpool/yfpool.h"
#include "os/yfsnotify/yfsnotify.h"

namespace yfpool {
namespace detail {
namespace {

// What tells that the file left the path or lost a link (a removal shows
// as a link count change while the file is still open); writes do not.
constexpr yfsnotify::Op kWatchedOps = yfsnotify::REMOVE | yfsnotify::RENAME | yfsnotify::CHMOD;

}  // namespace

PoolState::PoolState(std::string_view p, int f, yfile::FileMode m, ytime::Duration t)
    : path(p),
      name(yfile::Basename(p)),
      flag(f),
      perm(m),
      ttl(t),
      pool(ypool::New(
          std::chrono::nanoseconds(t.v),
          [this]() -> rt::Result<rt::Any> {
            // Counted before the opening: a change meanwhile has the handle
            // checked at its handout.
            const std::uint64_t changes = Changes();
            auto [file, err] = OpenFile();
            if (err) {
              return {rt::Any(), yerror::Wrapf(err, "os.OpenFile failed with name \"%s\", flag \"%d\", perm \"%s\"",
                                               path, flag, yfile::FileModeString(perm))};
            }
            auto handle = std::make_shared<File>();
            handle->file_ = std::make_shared<yfile::File>(std::move(file));
            handle->opened_ = handle->file_->Stat().value;
            handle->checked_ = changes;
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
  const std::uint64_t generation = watch_generation.fetch_add(1) + 1;
  auto [callback, err] = yfsnotify::Add(
      path,
      [weak, generation](const yfsnotify::EventPtr& event) {
        const std::shared_ptr<PoolState> state = weak.lock();
        // A call of an earlier watch that was still running when that watch
        // was given up counts for nothing.
        if (!state || state->watch_generation.load() != generation) yfsnotify::Exit();
        state->Changed(event->Ops);
      },
      false, kWatchedOps);
  // A watch that cannot be added is not tried again; the handouts then
  // look at the path each time.
  if (err) return;
  // Handles checked before the watch was in place are checked once more.
  watch_events.fetch_add(1, std::memory_order_acq_rel);
  watched.store(true, std::memory_order_release);
}

void PoolState::Changed(yfsnotify::Op ops) {
  // While a handle holds it open, a removed file reports only its link
  // count; the path then is gone.
  if ((ops & (yfsnotify::REMOVE | yfsnotify::RENAME)) == 0 && yfile::Exists(path)) {
    watch_events.fetch_add(1, std::memory_order_acq_rel);
    return;
  }
  // The watch follows the file away from the path: the handouts look at
  // the path until the next one watches what is there then.
  watched.store(false, std::memory_order_release);
  watch_events.fetch_add(1, std::memory_order_acq_rel);
  // Raised on both sides of the clearing, so that no handle opened while
  // it runs counts as current afterwards.
  id.fetch_add(1);
  pool.Clear();
  id.fetch_add(1);
  watch_generation.fetch_add(1);
  init.store(false, std::memory_order_release);
  yfsnotify::Exit();
}

}  // namespace detail

Pool New(std::string_view path, int flag, yfile::FileMode perm, ytime::Duration ttl) {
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
