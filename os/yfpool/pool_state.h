// What a pool shares with its handles.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "container/ypool/ypool.h"
#include "os/yfile/yfile.h"
#include "os/yfpool/yfpool.h"

namespace yfpool::detail {

struct PoolState : std::enable_shared_from_this<PoolState> {
  PoolState(std::string_view path, int flag, yfile::FileMode perm, std::chrono::nanoseconds ttl);

  // The file of the pool's path, flags and mode, opened anew.
  rt::Result<yfile::File> OpenFile() const;
  // Adds the watch on the path, once in the pool's life.
  void WatchOnce();

  const std::string path;
  const std::string name;  // the last element of path, as Stat names it
  const int flag;
  const yfile::FileMode perm;
  const std::chrono::nanoseconds ttl;
  // The generation: raised before and after the idle handles are dropped
  // because the file was removed or moved away.
  std::atomic<std::int64_t> id{0};
  std::atomic<bool> init{false};
  // Idle handles (rt::Ptr<File>); made last, since its functions use the
  // fields above.
  const ypool::Pool pool;
};

}  // namespace yfpool::detail
