// The stored values of a pool, oldest at the front, each with the moment it
// expires. Every operation holds the list's lock for its own run only.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "internal/rt/any.h"

namespace ypool::detail {

struct Item {
  rt::Any value;
  // Milliseconds since the Unix epoch; 0: never.
  std::int64_t expire_at;
};

class ItemList {
 public:
  void PushBack(rt::Any&& value, std::int64_t expire_at) {
    std::lock_guard lock(mu_);
    items_.push_back(Item{std::move(value), expire_at});
  }

  std::optional<Item> PopFront() {
    std::lock_guard lock(mu_);
    return PopFrontLocked();
  }

  // The front item when it has expired at now.
  std::optional<Item> PopExpired(std::int64_t now) {
    std::lock_guard lock(mu_);
    if (items_.empty() || now < items_.front().expire_at) return std::nullopt;
    return PopFrontLocked();
  }

  std::int64_t Len() const {
    std::lock_guard lock(mu_);
    return static_cast<std::int64_t>(items_.size());
  }

  void RemoveAll() {
    std::deque<Item> removed;  // destroyed after the lock is released
    std::lock_guard lock(mu_);
    removed.swap(items_);
  }

 private:
  std::optional<Item> PopFrontLocked() {
    if (items_.empty()) return std::nullopt;
    std::optional<Item> item(std::move(items_.front()));
    items_.pop_front();
    return item;
  }

  mutable std::mutex mu_;
  std::deque<Item> items_;
};

}  // namespace ypool::detail
