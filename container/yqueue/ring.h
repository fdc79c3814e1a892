// A first-in first-out ring of values that grows, by doubling, up to the
// capacity it is made with, so a queue of a large capacity holds memory only
// for the values it has held at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "internal/rt/any.h"

namespace yqueue::detail {

class Ring {
 public:
  explicit Ring(std::size_t capacity) : capacity_(capacity) {}

  std::size_t Len() const { return count_; }
  bool Full() const { return count_ == capacity_; }
  std::size_t Room() const { return capacity_ - count_; }

  // Only while not Full.
  void PushBack(rt::Any value) {
    if (count_ == slots_.size()) Grow();
    slots_[Wrap(head_ + count_)] = std::move(value);
    ++count_;
  }

  // Only while not empty.
  rt::Any PopFront() {
    rt::Any value = std::move(slots_[head_]);  // leaves the slot nil
    head_ = Wrap(head_ + 1);
    --count_;
    return value;
  }

  // Empties the ring, handing its storage out.
  std::vector<rt::Any> TakeAll() {
    std::vector<rt::Any> all;
    all.swap(slots_);
    head_ = count_ = 0;
    return all;
  }

 private:
  std::size_t Wrap(std::size_t i) const { return i >= slots_.size() ? i - slots_.size() : i; }

  void Grow() {
    std::vector<rt::Any> grown;
    grown.reserve(std::min(capacity_, std::max<std::size_t>(16, 2 * slots_.size())));
    for (std::size_t i = 0; i < count_; ++i) grown.push_back(std::move(slots_[Wrap(head_ + i)]));
    grown.resize(grown.capacity());
    slots_ = std::move(grown);
    head_ = 0;
  }

  const std::size_t capacity_;
  std::vector<rt::Any> slots_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace yqueue::detail
