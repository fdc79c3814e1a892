// The atomic word inside the cells: copies read the source once, as Go
// copies a struct, so the cells can be values of the runtime.
#pragma once

#include <atomic>
#include <memory>
#include <type_traits>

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
// of text. Null stands for nothing stored.
template <class V>
using Shared = Word<std::shared_ptr<const V>>;

}  // namespace ytype::detail
