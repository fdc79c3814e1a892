// Deep values on fresh stacks. The encoder and the typed decoder recurse
// once per level of nesting; JSON may nest 10000 levels, more than a
// thread's stack holds at a few frames per level. Every kLevelsPerStack
// levels the recursion moves on to a new stack: a thread of its own that
// the caller waits for.
#pragma once

#include <functional>

#include "internal/rt/error.h"

namespace json::detail {

inline constexpr int kLevelsPerStack = 256;

// Runs f on a thread with a large stack of its own and waits for it; an
// exception from f is thrown again here.
rt::error OnFreshStack(const std::function<rt::error()>& f);

// Counts one level of recursion for as long as it lives; at every
// kLevelsPerStack-th level, Fresh() says to go on through OnFreshStack.
class Depth {
 public:
  explicit Depth(int& level) : level_(level) { ++level_; }
  ~Depth() { --level_; }
  Depth(const Depth&) = delete;
  Depth& operator=(const Depth&) = delete;
  bool Fresh() const { return level_ % kLevelsPerStack == 0; }

 private:
  int& level_;
};

}  // namespace json::detail
