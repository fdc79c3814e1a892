// A doubly linked list of values of any type that hands its elements to
// callers, so that one node can later be removed or moved in constant time.
//
//   rt::Ptr<ylist::List> l = ylist::New(true);   // safe: locked operations
//   ylist::Element e = l->PushBack(1);
//   l->PushFront("a");
//   l->MoveToFront(e);                          // (1, a)
//   l->String();                                // "[1,a]"
//
// A List made unsafe takes no lock at all. A List made without a
// constructor has neither lock nor storage: writers create the storage,
// readers take a missing one as empty. An element stays valid for its
// holder after it is removed, after RemoveAll or Clear, and after its list
// is gone; operations of a list ignore elements that are not its own.
//
// Reading or replacing an element's value and stepping to its neighbours
// take no lock: on a shared list a caller uses only elements that no other
// task removes or moves meanwhile. Callbacks run under the lock and must
// not call the same list.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "container/ylist/linked_list.h"
#include "internal/rt/method.h"
#include "internal/rt/record.h"
#include "internal/rwmutex/rwmutex.h"

namespace ylist {

class List {
 public:
  YX_RECORD(List, "github.com/yondo/yx/container/ylist");

  List() = default;
  explicit List(bool safe) : mu_(rwmutex::Create(safe)) {}

  // ---- adding ----
  Element PushFront(rt::Any v);
  Element PushBack(rt::Any v);
  // Each value in turn becomes the first: (1, 2, 3) onto (9) gives
  // (3, 2, 1, 9).
  void PushFronts(const rt::AnyList& values);
  void PushBacks(const rt::AnyList& values);
  // The other list's values, in its order, ahead of the first element or
  // after the last; the other list is read under its own lock first, so
  // two lists pushed into each other at once cannot deadlock. A list
  // pushed into itself gets one copy of what it held.
  void PushFrontList(const List& other);
  void PushBackList(const List& other);
  // A new element next to mark; none when mark is not this list's.
  Element InsertAfter(const Element& mark, rt::Any v);
  Element InsertBefore(const Element& mark, rt::Any v);

  // ---- taking out ----
  // Nothing when the list is empty.
  rt::Any PopFront();
  rt::Any PopBack();
  // Up to max values in the order taken; max of 0 or below takes all.
  rt::AnyList PopFronts(rt::Int max);
  rt::AnyList PopBacks(rt::Int max);
  rt::AnyList PopFrontAll() { return PopFronts(-1); }
  rt::AnyList PopBackAll() { return PopBacks(-1); }
  // Unlinks e when it is this list's; gives e's value in every case.
  rt::Any Remove(const Element& e);
  void Removes(std::span<const Element> elements);
  // A new empty storage: elements handed out before are no longer this
  // list's.
  void RemoveAll();
  void Clear() { RemoveAll(); }

  // ---- moving (nothing unless the elements are this list's) ----
  void MoveBefore(const Element& e, const Element& mark);
  void MoveAfter(const Element& e, const Element& mark);
  void MoveToFront(const Element& e);
  void MoveToBack(const Element& e);

  // ---- reading ----
  Element Front() const;
  Element Back() const;
  rt::Any FrontValue() const;
  rt::Any BackValue() const;
  // All values front to back (back to front); a nil list when empty.
  rt::AnyList FrontAll() const;
  rt::AnyList BackAll() const;
  rt::Int Len() const;
  rt::Int Size() const { return Len(); }
  // Calls f with each element until it gives false.
  void Iterator(const std::function<bool(const Element&)>& f) const { IteratorAsc(f); }
  void IteratorAsc(const std::function<bool(const Element&)>& f) const;
  void IteratorDesc(const std::function<bool(const Element&)>& f) const;
  // f with the storage itself; RLockFunc only when there is one.
  void RLockFunc(const std::function<void(const LinkedList&)>& f) const;
  void LockFunc(const std::function<void(LinkedList&)>& f);
  // The values' texts with sep between them.
  std::string Join(std::string_view sep) const;
  // "[" + Join(",") + "]".
  std::string String() const;

  // ---- conversion hooks ----
  // The JSON array of FrontAll: null when empty.
  rt::Result<rt::Bytes> MarshalJSON() const;
  // Appends the values of a JSON array (numbers kept as their text); null
  // appends nothing; on failure the list is unchanged.
  rt::error UnmarshalJSON(const rt::Bytes& b);
  // Appends the values of JSON text (a string or []byte, what decoded
  // even when decoding failed) or of any list-like value.
  rt::error UnmarshalValue(const rt::Any& v);
  // A new List (rt::Ptr<List>) of deep copies of the values, as safe as
  // this one; nothing without storage.
  rt::Any DeepCopy() const;

  // In the method table: the operations whose signatures it can hold (an
  // Element is no Go value here, and the walks take C++ callbacks).
  YX_METHOD(BackAll);
  YX_METHOD(BackValue);
  YX_METHOD(Clear);
  YX_METHOD(DeepCopy);
  YX_METHOD(FrontAll);
  YX_METHOD(FrontValue);
  YX_METHOD(Len);
  YX_METHOD(MarshalJSON);
  YX_METHOD(PopBack);
  YX_METHOD(PopBackAll);
  YX_METHOD(PopBacks);
  YX_METHOD(PopFront);
  YX_METHOD(PopFrontAll);
  YX_METHOD(PopFronts);
  YX_METHOD(PushBackList);
  YX_METHOD(PushBacks);
  YX_METHOD(PushFrontList);
  YX_METHOD(PushFronts);
  YX_METHOD(RemoveAll);
  YX_METHOD(Size);
  YX_METHOD(String);
  YX_METHOD(UnmarshalJSON);
  YX_METHOD(UnmarshalValue);

 private:
  LinkedList& Storage() {
    if (!list_) [[unlikely]] MakeStorage();
    return *list_;
  }
  void MakeStorage();
  void PushList(const List& other, bool front);
  rt::AnyList PopMany(rt::Int max, bool back);
  rt::AnyList Values(bool backwards) const;
  void Append(const rt::AnyList& values);

  rwmutex::RWMutex mu_;
  // Shared by copies of the List, as a copied Go struct shares its pointer.
  std::shared_ptr<LinkedList> list_;
};

// An empty List with a lock when safe.
rt::Ptr<List> New(bool safe = false);
// A List of the values, front to back.
rt::Ptr<List> NewFrom(const rt::AnyList& values, bool safe = false);

}  // namespace ylist
