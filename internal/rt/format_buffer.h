// The text one printer writes: kept in place up to kInline bytes and on the
// heap past them, so that a short result costs no allocation until it is
// copied out. The members are those of std::string that the formatter uses.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "internal/rt/utf8.h"

namespace rt::detail {

class FmtBuffer {
 public:
  static constexpr std::size_t kInline = 256;

  FmtBuffer() = default;
  FmtBuffer(const FmtBuffer&) = delete;
  FmtBuffer& operator=(const FmtBuffer&) = delete;

  std::size_t size() const { return size_; }
  char& operator[](std::size_t i) { return data_[i]; }
  char operator[](std::size_t i) const { return data_[i]; }
  // The text from byte from on.
  std::string_view view(std::size_t from = 0) const { return {data_ + from, size_ - from}; }
  std::string str() const { return std::string(data_, size_); }

  void push_back(char c) {
    Reserve(1);
    data_[size_++] = c;
  }
  void append(const char* s, std::size_t n) {
    if (n == 0) return;  // s may be null then
    Reserve(n);
    std::memcpy(data_ + size_, s, n);
    size_ += n;
  }
  void append(std::string_view s) { append(s.data(), s.size()); }
  void append(std::size_t n, char c) {
    if (n == 0) return;
    Reserve(n);
    std::memset(data_ + size_, c, n);
    size_ += n;
  }
  FmtBuffer& operator+=(char c) {
    push_back(c);
    return *this;
  }
  FmtBuffer& operator+=(std::string_view s) {
    append(s);
    return *this;
  }
  // n copies of c before byte pos.
  void insert(std::size_t pos, std::size_t n, char c) {
    Reserve(n);
    std::memmove(data_ + pos + n, data_ + pos, size_ - pos);
    std::memset(data_ + pos, c, n);
    size_ += n;
  }
  void erase(std::size_t pos, std::size_t n) {
    std::memmove(data_ + pos, data_ + pos + n, size_ - pos - n);
    size_ -= n;
  }

 private:
  void Reserve(std::size_t n) {
    if (cap_ - size_ < n) Grow(n);
  }
  void Grow(std::size_t n) {
    const std::size_t cap = std::max(2 * cap_, size_ + n);
    auto heap = std::make_unique_for_overwrite<char[]>(cap);
    std::memcpy(heap.get(), data_, size_);
    heap_ = std::move(heap);
    data_ = heap_.get();
    cap_ = cap;
  }

  char* data_ = inline_;
  std::size_t size_ = 0;
  std::size_t cap_ = kInline;
  std::unique_ptr<char[]> heap_;
  char inline_[kInline];
};

inline void AppendRune(FmtBuffer& dst, char32_t r) {
  char bytes[kMaxRuneBytes];
  dst.append(bytes, EncodeRune(bytes, r));
}

}  // namespace rt::detail
