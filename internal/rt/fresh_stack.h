// Deep recursion on fresh stacks: code that recurses once per level of a
// nesting that outside input controls goes on, every few hundred levels, on
// a thread with a large stack of its own, so that no depth a program can
// hold in memory overflows the stack.
//
//   rt::StackDepth depth(level_);
//   if (depth.Fresh()) return rt::OnFreshStack([&] { Recurse(); });
#pragma once

#include <functional>

namespace rt {

// Runs f on a thread with a large stack (8 MiB) and waits for it; an
// exception from f is thrown again here. Without a thread to be had, f
// runs where the caller is.
void OnFreshStack(const std::function<void()>& f);

// OnFreshStack of a function with a result, which it gives back.
template <class F>
auto OnFreshStackFor(F&& f) -> decltype(f()) {
  decltype(f()) result{};
  OnFreshStack([&] { result = f(); });
  return result;
}

// Counts one level of recursion for as long as it lives; at every
// kLevelsPerStack-th level Fresh() says to go on through OnFreshStack.
class StackDepth {
 public:
  static constexpr int kLevelsPerStack = 256;
  explicit StackDepth(int& level) : level_(level) { ++level_; }
  ~StackDepth() { --level_; }
  StackDepth(const StackDepth&) = delete;
  StackDepth& operator=(const StackDepth&) = delete;
  bool Fresh() const { return level_ % kLevelsPerStack == 0; }

 private:
  int& level_;
};

}  // namespace rt
