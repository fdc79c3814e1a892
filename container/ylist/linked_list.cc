/*
 * Keeps the nodes in a ring closed by root_, so linking at the front, at the back or into an empty
 * list is the same step. Insert and Take are the ways in and out and keep len_ in step, while Move
 * relinks a node without touching its count or the length. A node's owner decides whether a list
 * accepts an element and whether the element has neighbours to step to.
 */
#include "container/ylist/linked_list.h"

#include "internal/rt/runtime_error.h"

namespace ylist {

namespace {

detail::Node* Checked(detail::Node* n) {
  if (!n) [[unlikely]] rt::PanicNilDereference();
  return n;
}

}  // namespace

rt::Any& Element::Value() const { return Checked(n_)->value; }

Element Element::Next() const {
  const detail::Node* n = Checked(n_);
  // The ring has no null end: reaching the owner's root_ means the last element was passed. A
  // detached node has no owner to compare with.
  if (!n->owner || n->next == &n->owner->root_) return Element();
  return Element(n->next);
}

Element Element::Prev() const {
  const detail::Node* n = Checked(n_);
  if (!n->owner || n->prev == &n->owner->root_) return Element();
  return Element(n->prev);
}

LinkedList::LinkedList() {
  root_.next = &root_;
  root_.prev = &root_;
}

LinkedList::~LinkedList() {
  detail::Node* p = root_.next;
  while (p != &root_) {
    // Read before Release, which deletes the node when no handle is left. Nodes that handles still
    // hold live on, detached.
    detail::Node* next = p->next;
    p->next = p->prev = nullptr;
    p->owner = nullptr;
    detail::Release(p);
    p = next;
  }
}

void LinkedList::Link(detail::Node* n, detail::Node* at) {
  n->prev = at;
  n->next = at->next;
  // The old neighbour must be updated before at->next is overwritten, or the way to it is lost.
  at->next->prev = n;
  at->next = n;
  n->owner = this;
}

void LinkedList::Unlink(detail::Node* n) {
  n->prev->next = n->next;
  n->next->prev = n->prev;
  n->next = n->prev = nullptr;
  n->owner = nullptr;
  --len_;
}

detail::Node* LinkedList::Insert(rt::Any&& v, detail::Node* at, std::uint32_t refs) {
  auto* n = new detail::Node(std::move(v));
  // Nobody else sees the node yet.
  n->refs.store(refs, std::memory_order_relaxed);
  Link(n, at);
  ++len_;
  return n;
}

Element LinkedList::InsertAfter(rt::Any v, const Element& mark) {
  if (!Owns(mark)) return Element();
  // Two counts: one for the list, one for the handle, which Handed adopts without counting again.
  return Handed(Insert(std::move(v), mark.n_, 2));
}

Element LinkedList::InsertBefore(rt::Any v, const Element& mark) {
  if (!Owns(mark)) return Element();
  // Before mark means after its predecessor, which is root_ when mark is the front.
  return Handed(Insert(std::move(v), mark.n_->prev, 2));
}

rt::Any LinkedList::Take(detail::Node* n) {
  Unlink(n);
  // The list held the last count: nobody can read the value any more.
  if (n->refs.load(std::memory_order_acquire) == 1) {
    rt::Any v = std::move(n->value);
    delete n;
    return v;
  }
  // Some handle still reads this value, so it is copied instead of moved out, and only the list's
  // count is dropped.
  rt::Any v = n->value;
  detail::Release(n);
  return v;
}

rt::Any LinkedList::Remove(const Element& e) {
  // A foreign or removed element still gives its value; none panics in Value.
  if (!Owns(e)) return e.Value();
  return Take(e.n_);
}

void LinkedList::Move(detail::Node* n, detail::Node* at) {
  // Linking a node after itself would cut it out of the ring.
  if (n == at) return;
  n->prev->next = n->next;
  n->next->prev = n->prev;
  Link(n, at);
}

void LinkedList::MoveToFront(const Element& e) {
  if (Owns(e) && root_.next != e.n_) Move(e.n_, &root_);
}

void LinkedList::MoveToBack(const Element& e) {
  if (Owns(e) && root_.prev != e.n_) Move(e.n_, root_.prev);
}

void LinkedList::MoveBefore(const Element& e, const Element& mark) {
  // In (a, b, c), moving a before c links it after b and gives (b, a, c). An element already in
  // front of mark is left alone.
  if (Owns(e) && Owns(mark) && e != mark && mark.n_->prev != e.n_) Move(e.n_, mark.n_->prev);
}

void LinkedList::MoveAfter(const Element& e, const Element& mark) {
  if (Owns(e) && Owns(mark) && e != mark && mark.n_->next != e.n_) Move(e.n_, mark.n_);
}

void LinkedList::CopyValues(rt::Any* out, bool backwards) const {
  if (backwards) {
    for (const detail::Node* p = root_.prev; p != &root_; p = p->prev) *out++ = p->value;
  } else {
    for (const detail::Node* p = root_.next; p != &root_; p = p->next) *out++ = p->value;
  }
}

}  // namespace ylist
