// The storage of a List: a doubly linked list whose elements know the list
// they belong to. Elements are counted handles, so an element stays valid
// for whoever holds it: once removed, or once its list is gone, its value
// is still there to read and replace, its neighbours read as none, and no
// list takes it for one of its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "internal/rt/any.h"

namespace ylist {

class LinkedList;

namespace detail {

struct Node {
  explicit Node(rt::Any&& v) : value(std::move(v)) {}
  std::atomic<std::uint32_t> refs{0};
  Node* next = nullptr;
  Node* prev = nullptr;
  const LinkedList* owner = nullptr;
  rt::Any value;
};

inline void Acquire(Node* n) {
  if (n) n->refs.fetch_add(1, std::memory_order_relaxed);
}
inline void Release(Node* n) {
  if (n && n->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete n;
}

}  // namespace detail

// A handle on one element; a default-made Element is none.
class Element {
 public:
  Element() = default;
  Element(std::nullptr_t) {}
  Element(const Element& o) noexcept : n_(o.n_) { detail::Acquire(n_); }
  Element(Element&& o) noexcept : n_(std::exchange(o.n_, nullptr)) {}
  Element& operator=(Element o) noexcept {
    std::swap(n_, o.n_);
    return *this;
  }
  ~Element() { detail::Release(n_); }

  explicit operator bool() const { return n_ != nullptr; }
  friend bool operator==(const Element& a, const Element& b) { return a.n_ == b.n_; }

  // The element's value, which the holder may replace. On none these and
  // the steps below panic as a nil dereference does.
  rt::Any& Value() const;
  // The neighbours; none past either end and for an element that belongs
  // to no list.
  Element Next() const;
  Element Prev() const;

 private:
  friend class LinkedList;
  struct Adopt {};
  Element(detail::Node* n, Adopt) : n_(n) {}
  explicit Element(detail::Node* n) : n_(n) { detail::Acquire(n_); }
  detail::Node* n_ = nullptr;
};

class LinkedList {
 public:
  LinkedList();
  LinkedList(const LinkedList&) = delete;
  LinkedList& operator=(const LinkedList&) = delete;
  // Every element still linked is released from the list.
  ~LinkedList();

  std::size_t Len() const { return len_; }
  // Whether e is an element of this list.
  bool Owns(const Element& e) const { return e.n_ && e.n_->owner == this; }

  Element Front() const { return len_ ? Element(root_.next) : Element(); }
  Element Back() const { return len_ ? Element(root_.prev) : Element(); }

  Element PushFront(rt::Any v) { return Handed(Insert(std::move(v), &root_, 2)); }
  Element PushBack(rt::Any v) { return Handed(Insert(std::move(v), root_.prev, 2)); }
  // The same without handing out the element, which spares its count.
  void PushFrontValue(rt::Any v) { (void)Insert(std::move(v), &root_, 1); }
  void PushBackValue(rt::Any v) { (void)Insert(std::move(v), root_.prev, 1); }
  // A new element directly after or before mark; none, and no change,
  // when mark is not an element of this list.
  Element InsertAfter(rt::Any v, const Element& mark);
  Element InsertBefore(rt::Any v, const Element& mark);

  // Unlinks e when it is an element of this list; gives its value in every
  // case.
  rt::Any Remove(const Element& e);
  // Unlinks the first or last element and gives its value; nothing when
  // the list is empty.
  rt::Any PopFront() { return len_ ? Take(root_.next) : rt::Any(); }
  rt::Any PopBack() { return len_ ? Take(root_.prev) : rt::Any(); }

  // Each does nothing unless the elements named are this list's.
  void MoveToFront(const Element& e);
  void MoveToBack(const Element& e);
  void MoveBefore(const Element& e, const Element& mark);
  void MoveAfter(const Element& e, const Element& mark);

  // The values front to back (or back to front) into out, which has room
  // for Len() of them from the given position.
  void CopyValues(rt::Any* out, bool backwards) const;

  // Calls f with each element from the front (or back) until f gives
  // false, at most as many times as the list had elements at the start.
  template <class F>
  void Walk(bool backwards, F&& f) const {
    std::size_t n = len_;
    for (detail::Node* p = backwards ? root_.prev : root_.next; n > 0 && p != &root_; --n) {
      Element e(p);
      if (!f(e)) return;
      p = backwards ? p->prev : p->next;
    }
  }

 private:
  friend class Element;
  // A new node after at, counted refs times: once for the list and once
  // for each handle to be made of it.
  detail::Node* Insert(rt::Any&& v, detail::Node* at, std::uint32_t refs);
  static Element Handed(detail::Node* n) { return Element(n, Element::Adopt{}); }
  void Link(detail::Node* n, detail::Node* at);
  void Unlink(detail::Node* n);
  rt::Any Take(detail::Node* n);
  void Move(detail::Node* n, detail::Node* at);

  detail::Node root_{rt::Any()};  // closes the ring: root_.next is the front
  std::size_t len_ = 0;
};

}  // namespace ylist
