/*
 * Keeps healthy connections for reuse, with one pool per address text. Get takes from the front
 * and Put adds at the back, so the oldest idle connection goes out first. A pool made by PoolOf
 * also gets a one-second timer that calls Expire. The mutex of a pool guards its queue only;
 * dialling and closing happen outside it.
 */
#include "net/ytcp/pool.h"

#include <shared_mutex>
#include <unordered_map>

#include "os/ytimer/ytimer.h"

namespace ytcp::detail {

rt::Result<rt::Ptr<PoolConn>> AddressPool::Get() {
  for (;;) {
    Idle idle;
    {
      std::lock_guard lock(mu_);
      if (idle_.empty()) break;
      idle = std::move(idle_.front());
      idle_.pop_front();
    }
    // An expired or stale connection is closed and the next one tried; an empty queue ends the
    // loop and leads to a dial.
    if (idle.end > Clock::now() && !idle.conn->IsStale()) {
      return {rt::New<PoolConn>(std::move(idle.conn), shared_from_this(), PoolConn::kIdle), nullptr};
    }
    (void)idle.conn->Close();
  }
  auto [conn, err] = Dial();
  if (err) return {nullptr, err};
  return {rt::New<PoolConn>(std::move(conn), shared_from_this(), PoolConn::kOk), nullptr};
}

void AddressPool::Put(rt::Ptr<Conn> conn) {
  std::lock_guard lock(mu_);
  idle_.push_back({std::move(conn), Clock::now() + idle_life_});
}

void AddressPool::Expire() {
  std::deque<Idle> expired;
  {
    std::lock_guard lock(mu_);
    const auto now = Clock::now();
    // Each entry gets the same idle life and joins at the back, so the first one still alive ends
    // the search.
    while (!idle_.empty() && idle_.front().end <= now) {
      expired.push_back(std::move(idle_.front()));
      idle_.pop_front();
    }
  }
  for (Idle& idle : expired) (void)idle.conn->Close();
}

std::size_t AddressPool::IdleCount() const {
  std::lock_guard lock(mu_);
  return idle_.size();
}

std::shared_ptr<AddressPool> PoolOf(std::string_view address, ytime::Duration dial_timeout) {
  struct Pools {
    std::shared_mutex mu;
    std::unordered_map<std::string, std::shared_ptr<AddressPool>> by_address;
  };
  static auto* pools = new Pools;
  {
    std::shared_lock lock(pools->mu);
    auto it = pools->by_address.find(std::string(address));
    if (it != pools->by_address.end()) return it->second;
  }
  std::unique_lock lock(pools->mu);
  // Looked up again, since another thread may have made the pool between the two locks.
  auto& pool = pools->by_address[std::string(address)];
  if (!pool) {
    pool = std::make_shared<AddressPool>(std::string(address), dial_timeout, kPoolIdleLife);
    // A weak pointer keeps the timer task from owning the pool.
    std::weak_ptr<AddressPool> weak = pool;
    ytimer::AddSingleton(rt::Background(), ytime::Duration(ytime::Second), [weak](const rt::Context&) {
      if (auto p = weak.lock()) p->Expire();
    });
  }
  return pool;
}

}  // namespace ytcp::detail
