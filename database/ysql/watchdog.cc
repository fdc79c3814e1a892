/*
 * Keeps a table of running operations and calls an operation's stop action when its deadline
 * passes or its context is cancelled. A Watch registers an entry and keeps only its id; the
 * background task and the context's notification both reach the entry through that id, under one
 * mutex. Entries stay in the table after firing until the Watch removes them, so an id that is no
 * longer found means the watch has ended.
 */
#include "database/ysql/watchdog.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <optional>
#include <mutex>
#include <thread>
#include <utility>

namespace ysql {

namespace {

using Steady = std::chrono::steady_clock;

class Watchdog {
 public:
  static Watchdog& Get() {
    // Never destroyed: its task runs until the process ends.
    static Watchdog* dog = new Watchdog();
    return *dog;
  }

  std::uint64_t Add(std::optional<Steady::time_point> at, std::function<void()> stop) {
    std::lock_guard lock(mu_);
    const std::uint64_t id = ++next_id_;
    Entry& e = entries_[id];
    e.stop = std::move(stop);
    if (at) {
      if (!started_) {
        // The task starts with the first deadline, so a process whose contexts have none runs no
        // extra thread.
        std::thread([this] { Run(); }).detach();
        started_ = true;
      }
      e.deadline = deadlines_.emplace(*at, id);
      e.has_deadline = true;
      // The new deadline may be earlier than the one the task sleeps towards, so it wakes to look
      // at the first one again.
      cv_.notify_one();
    }
    return id;
  }

  void Fire(std::uint64_t id) {
    std::lock_guard lock(mu_);
    auto it = entries_.find(id);
    if (it != entries_.end()) FireLocked(it);
  }

  void Remove(std::uint64_t id) {
    // Declared before the lock so that it is destroyed after the unlock: whatever the stop action
    // captured is then released outside the mutex.
    std::function<void()> released;
    std::lock_guard lock(mu_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    if (it->second.has_deadline) deadlines_.erase(it->second.deadline);
    released = std::move(it->second.stop);
    entries_.erase(it);
  }

 private:
  struct Entry {
    std::function<void()> stop;
    // Valid only while has_deadline is true. A multimap keeps its iterators through other inserts
    // and erasures, so the entry can erase its own deadline directly, even among equal times.
    std::multimap<Steady::time_point, std::uint64_t>::iterator deadline;
    bool has_deadline = false;
    bool fired = false;
  };

  void FireLocked(std::map<std::uint64_t, Entry>::iterator it) {
    Entry& e = it->second;
    if (e.has_deadline) {
      // The deadline goes even if the entry was fired by a cancel; otherwise the task would find
      // the same passed deadline first on each turn.
      deadlines_.erase(e.deadline);
      e.has_deadline = false;
    }
    if (e.fired) return;
    e.fired = true;
    e.stop();
  }

  void Run() {
    std::unique_lock lock(mu_);
    for (;;) {
      if (deadlines_.empty()) {
        cv_.wait(lock);
        continue;
      }
      const Steady::time_point at = deadlines_.begin()->first;
      if (Steady::now() < at) {
        cv_.wait_until(lock, at);
        continue;
      }
      // The find succeeds because an entry and its deadline are removed under the same lock.
      // Firing erases this deadline, so the loop moves on to the next.
      FireLocked(entries_.find(deadlines_.begin()->second));
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  bool started_ = false;
  std::uint64_t next_id_ = 0;
  std::map<std::uint64_t, Entry> entries_;
  std::multimap<Steady::time_point, std::uint64_t> deadlines_;
};

// The context's deadline on the steady clock.
std::optional<Steady::time_point> SteadyDeadline(const rt::Context& ctx) {
  const auto at = ctx.ClockDeadline();
  if (!at) return std::nullopt;
  const auto now = std::chrono::system_clock::now();
  if (*at <= now) return Steady::now();
  const auto left = std::chrono::duration_cast<Steady::duration>(*at - now);
  const auto room = Steady::time_point::max() - Steady::now();
  // A deadline 2 s ahead becomes steady now plus 2 s; one beyond the clock's range is held at its
  // maximum, since the sum would overflow.
  return left >= room ? Steady::time_point::max() : Steady::now() + left;
}

}  // namespace

Watch::Watch(const rt::Context& ctx, std::function<void()> stop) : fired_(std::make_shared<std::atomic<bool>>(false)) {
  Watchdog& dog = Watchdog::Get();
  // The action captures the shared flag and not this, because the Watch may be moved while the
  // entry lives. The flag is set before stop, so an operation that fails because of stop already
  // finds it set in Ended.
  id_ = dog.Add(SteadyDeadline(ctx), [fired = fired_, stop = std::move(stop)] {
    fired->store(true);
    stop();
  });
  const std::uint64_t id = id_;
  stop_notify_ = rt::AfterFunc(ctx, [id] { Watchdog::Get().Fire(id); });
}

Watch::Watch(Watch&& other) noexcept
    : id_(std::exchange(other.id_, 0)), stop_notify_(std::move(other.stop_notify_)), fired_(std::move(other.fired_)) {}

Watch& Watch::operator=(Watch&& other) noexcept {
  if (this != &other) {
    End();
    id_ = std::exchange(other.id_, 0);
    stop_notify_ = std::move(other.stop_notify_);
    fired_ = std::move(other.fired_);
  }
  return *this;
}

void Watch::End() {
  if (id_ == 0) return;
  // Remove takes the mutex, so it waits for a stop that is running on another thread. A
  // notification that arrives later finds no entry and does nothing. Setting the id to 0 makes a
  // second End harmless.
  Watchdog::Get().Remove(std::exchange(id_, 0));
  if (stop_notify_) std::exchange(stop_notify_, nullptr)();
}

rt::error Watch::Ended(const rt::Context& ctx) const {
  if (rt::error done = ctx.Err()) return done;
  if (fired_ && fired_->load()) return rt::ErrDeadlineExceeded();
  return nullptr;
}

}  // namespace ysql
