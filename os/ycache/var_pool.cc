// The per-task store of blocks for the Vars handed out.
#include "os/ycache/var_pool.h"

#include <cstddef>
#include <memory>
#include <new>

namespace ycache::detail {
namespace {

// Freed blocks of one size, kept by the task that freed them, up to a
// bound; beyond it, and once the task is ending, they go back to the
// allocator. The list itself needs no destructor, so a block freed late
// in a task's end still finds it.
struct FreeList {
  static constexpr std::size_t kKept = 64;
  struct Block {
    Block* next;
  };
  Block* head = nullptr;
  std::size_t count = 0;

  void* Pop() {
    Block* block = head;
    head = block->next;
    --count;
    return block;
  }
};

// Empties the task's list when the task ends and closes it.
struct ListCloser {
  FreeList& list;
  ~ListCloser() {
    while (list.head) ::operator delete(list.Pop());
    list.count = FreeList::kKept;
  }
};

template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}

  static FreeList& List() {
    static_assert(sizeof(T) >= sizeof(FreeList::Block));
    thread_local constinit FreeList list;
    return list;
  }
  T* allocate(std::size_t n) {
    FreeList& list = List();
    if (n != 1 || !list.head) return static_cast<T*>(::operator new(n * sizeof(T)));
    return static_cast<T*>(list.Pop());
  }
  void deallocate(T* p, std::size_t n) {
    FreeList& list = List();
    if (n != 1 || list.count >= FreeList::kKept) return ::operator delete(p);
    if (list.count == 0) {
      thread_local ListCloser closer{list};
    }
    auto* block = reinterpret_cast<FreeList::Block*>(p);
    block->next = list.head;
    list.head = block;
    ++list.count;
  }
  friend bool operator==(const PoolAllocator&, const PoolAllocator&) { return true; }
};

}  // namespace

rt::Ptr<yvar::Var> NewVar(const rt::Any& value) {
  return rt::Ptr<yvar::Var>(std::allocate_shared<yvar::Var>(PoolAllocator<yvar::Var>(), value));
}

}  // namespace ycache::detail
