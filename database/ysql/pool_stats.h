// The counts of a pool.
#pragma once

#include <cstdint>

#include "internal/rt/scalar.h"
#include "os/ytime/std_time.h"

namespace ysql {

// Idle connections a pool keeps unless told otherwise.
inline constexpr std::int64_t kDefaultMaxIdleConns = 2;

struct PoolStats {
  rt::Int MaxOpenConnections = 0;  // the open limit; 0 is none
  rt::Int MaxIdleConnections = 0;  // the idle limit
  ytime::Duration MaxLifetime{};   // the connection lifetime; 0 is none
  rt::Int OpenConnections = 0;     // in use and idle
  rt::Int InUse = 0;
  rt::Int Idle = 0;
  std::int64_t WaitCount = 0;           // acquires that had to wait
  std::int64_t Opened = 0;              // connections made so far
  std::int64_t MaxIdleClosed = 0;       // closed as over the idle limit
  std::int64_t MaxLifetimeClosed = 0;   // closed as older than the lifetime
};

}  // namespace ysql
