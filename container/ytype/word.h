// What the cells hold: an atomic word, or a shared value swapped whole.
// Copies read the source once, as Go copies a struct, so the cells can be
// values of the runtime.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace ytype::detail {

// The machine word of a Go integer: the representation of the runtime's
// wrappers (rt::Int, rt::Uint32, ...), the type itself for the others.
template <class T>
struct WordOf {
  using type = T;
};
template <class T>
  requires requires { typename T::rep_type; }
struct WordOf<T> {
  using type = typename T::rep_type;
};

template <class W>
class Word {
 public:
  Word() = default;
  explicit Word(W v) : v_(v) {}
  Word(const Word& other) : v_(other.v_.load()) {}
  Word& operator=(const Word& other) {
    v_.store(other.v_.load());
    return *this;
  }

  std::atomic<W>& get() { return v_; }
  const std::atomic<W>& get() const { return v_; }

 private:
  std::atomic<W> v_{};
};

// A shared immutable value exchanged as a whole: the cells of any value and
// of text. Null stands for nothing stored. The pointer is read and swapped
// under a lock held for that step alone (the standard library's atomic
// shared pointer is a lock of the same kind, one that ThreadSanitizer does
// not understand); a value swapped out is released after the lock.
template <class V>
class Shared {
 public:
  using Ptr = std::shared_ptr<const V>;

  Shared() = default;
  explicit Shared(Ptr value) : value_(std::move(value)) {}
  Shared(const Shared& other) : value_(other.Load()) {}
  Shared& operator=(const Shared& other) {
    Exchange(other.Load());
    return *this;
  }

  Ptr Load() const {
    std::lock_guard lock(mu_);
    return value_;
  }
  // The value held before.
  Ptr Exchange(Ptr value) {
    {
      std::lock_guard lock(mu_);
      value_.swap(value);
    }
    return value;
  }

 private:
  mutable std::mutex mu_;
  Ptr value_;
};

}  // namespace ytype::detail
