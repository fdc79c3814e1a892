// What a transaction and its statements share.
#pragma once

#include <memory>
#include <mutex>

#include "database/ysql/errors.h"
#include "database/ysql/pool_state.h"

namespace ysql::detail {

struct TxState {
  std::mutex mu;
  LeasePtr lease;  // null once finished
  // The connection while the transaction is open, else ErrTxDone().
  rt::Result<LeasePtr> Open() {
    std::lock_guard lock(mu);
    if (!lease) return {nullptr, ErrTxDone()};
    return {lease, nullptr};
  }
};

}  // namespace ysql::detail
