// Go's slice: a shared buffer seen from a first element, with a length and a
// capacity. A default-made Slice is nil; Make(0) is empty but not nil.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "internal/rt/runtime_error.h"

namespace rt {

namespace detail {
// Where empty, non-nil slices point (Go's zerobase); never read or written.
alignas(alignof(std::max_align_t)) inline unsigned char zero_base[1];
}  // namespace detail

// Four words, so that an Any holds a slice in place: the buffer's owner and
// the first element seen share one aliasing shared_ptr.
template <class T>
class Slice {
 public:
  using value_type = T;

  Slice() = default;
  Slice(std::nullptr_t) {}
  Slice(std::initializer_list<T> items) : Slice(Filled(items.size())) {
    std::copy(items.begin(), items.end(), data());
  }
  template <class It>
  Slice(It first, It last) : Slice(Filled(static_cast<std::size_t>(std::distance(first, last)))) {
    std::copy(first, last, data());
  }
  explicit Slice(const std::vector<T>& items) : Slice(items.begin(), items.end()) {}

  // make([]T, len, cap); a cap below len is raised to len.
  static Slice Make(std::size_t len, std::size_t cap = 0) {
    cap = std::max(len, cap);
    if (cap == 0) {
      Slice s;
      s.buf_ = std::shared_ptr<T>(std::shared_ptr<T>(), reinterpret_cast<T*>(detail::zero_base));
      return s;
    }
    return Over(std::make_shared<T[]>(cap), len, cap);  // one block: counts and elements
  }

  bool IsNil() const { return buf_ == nullptr; }
  std::size_t Len() const { return len_; }
  std::size_t Cap() const { return cap_; }
  bool Empty() const { return len_ == 0; }

  T* data() const { return buf_.get(); }
  T* begin() const { return data(); }
  T* end() const { return data() + len_; }

  T& operator[](std::size_t i) const {
    if (i >= len_) [[unlikely]] PanicIndex(i, len_);
    return data()[i];
  }

  // s[lo:hi]; hi may reach the capacity, as in Go.
  Slice Sub(std::size_t lo, std::size_t hi) const {
    if (hi > cap_) [[unlikely]] PanicSliceCap(hi, cap_);
    if (lo > hi) [[unlikely]] PanicSliceOrder(lo, hi);
    Slice s;
    s.buf_ = std::shared_ptr<T>(buf_, data() + lo);
    s.len_ = hi - lo;
    s.cap_ = cap_ - lo;
    return s;
  }
  Slice Sub(std::size_t lo) const { return Sub(lo, len_); }

  // s = append(s, v): writes into the shared buffer while capacity lasts,
  // else moves to a new buffer of twice the size.
  void Append(T v) {
    Reserve(len_ + 1);
    data()[len_++] = std::move(v);
  }
  void Append(const Slice& other) {
    const std::size_t n = other.Len();
    if (n == 0) {
      if (IsNil() && !other.IsNil()) *this = Make(0);
      return;
    }
    std::vector<T> items(other.begin(), other.end());  // other may share this buffer
    Reserve(len_ + n);
    std::move(items.begin(), items.end(), data() + len_);
    len_ += n;
  }

  std::vector<T> ToVector() const { return std::vector<T>(begin(), end()); }

  // Element-wise comparison for tests and callers; nil and empty differ.
  friend bool operator==(const Slice& a, const Slice& b) {
    return a.IsNil() == b.IsNil() && std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

  // Identity of the viewed memory (Go's reflect pointer of a slice).
  const void* Identity() const { return data(); }
  // The buffer's owner, pointing at the first element seen: what keeps the
  // elements alive for a holder that is not a slice.
  const std::shared_ptr<T>& Owner() const { return buf_; }

 private:
  void Reserve(std::size_t need) {
    if (buf_ && need <= cap_) return;
    std::size_t cap = std::max<std::size_t>(need, cap_ < 256 ? cap_ * 2 : cap_ + cap_ / 4);
    Slice grown = Make(len_, std::max<std::size_t>(cap, 4));
    std::move(begin(), end(), grown.data());
    *this = std::move(grown);
  }

  // A slice of len elements that the caller fills at once: elements of a
  // trivial type are left unset rather than zeroed first.
  static Slice Filled(std::size_t len) {
    if constexpr (std::is_trivially_default_constructible_v<T>) {
      if (len > 0) return Over(std::make_shared_for_overwrite<T[]>(len), len, len);
    }
    return Make(len);
  }

  // A slice seeing len of the cap elements of buffer.
  static Slice Over(std::shared_ptr<T[]> buffer, std::size_t len, std::size_t cap) {
    Slice s;
    T* first = buffer.get();
    s.buf_ = std::shared_ptr<T>(std::move(buffer), first);
    s.len_ = len;
    s.cap_ = cap;
    return s;
  }

  std::shared_ptr<T> buf_;  // owns the buffer, points at the first element seen
  std::size_t len_ = 0;
  std::size_t cap_ = 0;
};

// Go's []byte.
using Bytes = Slice<std::uint8_t>;
// Go's []string.
using Strings = Slice<std::string>;

inline Bytes BytesOf(std::string_view s) {
  return Bytes(reinterpret_cast<const std::uint8_t*>(s.data()),
               reinterpret_cast<const std::uint8_t*>(s.data()) + s.size());
}
inline std::string ToString(const Bytes& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.Len());
}
inline std::string_view View(const Bytes& b) {
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.Len());
}

}  // namespace rt
