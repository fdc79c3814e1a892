// What a pool shares with its handles.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "container/ypool/ypool.h"
#include "os/yfile/yfile.h"
#include "os/yfpool/yfpool.h"
#include "os/yfsnotify/yfsnotify.h"

namespace yfpool::detail {

struct PoolState : std::enable_shared_from_this<PoolState> {
  PoolState(std::string_view path, int flag, yfile::FileMode perm, ytime::Duration ttl);

  // The file of the pool's path, flags and mode, opened anew.
  rt::Result<yfile::File> OpenFile() const;
  // Adds the watch on the path, unless one is in place or was tried and
  // failed.
  void WatchOnce();

  // What may have changed the file at the path: the count moves with every
  // event of the watch and every path this process moved, removed or
  // replaced through yfile. A handle checked against the path at one count
  // need not be checked again while the count stays and the watch is in
  // place.
  std::uint64_t Changes() const {
    return yfile::PathChanges() + watch_events.load(std::memory_order_acquire);
  }

  const std::string path;
  const std::string name;  // the last element of path, as Stat names it
  const int flag;
  const yfile::FileMode perm;
  const ytime::Duration ttl;
  // The generation: raised before and after the idle handles are dropped
  // because the file was removed or moved away.
  std::atomic<std::int64_t> id{0};
  // Set while a watch on the path is tried or in place; cleared when the
  // watched file left the path, so the next handout watches the new one.
  std::atomic<bool> init{false};
  // Whether the watch is in place and reports what happens to the file at
  // the path; without it every handout looks at the path.
  std::atomic<bool> watched{false};
  std::atomic<std::uint64_t> watch_events{0};
  // Which watch is the pool's: raised for each one added and when one is
  // given up.
  std::atomic<std::uint64_t> watch_generation{0};
  // Idle handles (rt::Ptr<File>); made last, since its functions use the
  // fields above.
  const ypool::Pool pool;

 private:
  // The watch callback's work for one event.
  void Changed(yfsnotify::Op ops);
};

}  // namespace yfpool::detail
