/*
 * Puts a lock and storage made on demand around LinkedList. Writers take mu_ exclusively and go
 * through Storage, which creates a missing list; readers share the lock and treat a missing list
 * as empty. Values and Append take no lock themselves and rely on the caller holding it, whereas
 * PushList and PopMany do their own locking. Code that already holds mu_ must therefore use the
 * first pair and not the public methods, which would lock again.
 */
#include <mutex>
#include <shared_mutex>

#include "container/ylist/ylist.h"

namespace ylist {

void List::MakeStorage() { list_ = std::make_shared<LinkedList>(); }

Element List::PushFront(rt::Any v) {
  std::unique_lock lock(mu_);
  return Storage().PushFront(std::move(v));
}

Element List::PushBack(rt::Any v) {
  std::unique_lock lock(mu_);
  return Storage().PushBack(std::move(v));
}

void List::PushFronts(const rt::AnyList& values) {
  std::unique_lock lock(mu_);
  LinkedList& l = Storage();
  // Each value lands ahead of the one before, which reverses the batch.
  for (const rt::Any& v : values) l.PushFrontValue(v);
}

void List::PushBacks(const rt::AnyList& values) {
  std::unique_lock lock(mu_);
  Append(values);
}

void List::Append(const rt::AnyList& values) {
  LinkedList& l = Storage();
  for (const rt::Any& v : values) l.PushBackValue(v);
}

void List::PushList(const List& other, bool front) {
  // The other list is copied under its own lock, released before this one
  // is taken, so no two locks are ever held together.
  rt::AnyList values;
  // Constructed unlocked, because the moment to lock depends on which list is being read.
  std::unique_lock lock(mu_, std::defer_lock);
  if (&other == this) {
    // FrontAll would take this same lock, so for a list pushed into itself the copy and the push
    // share one exclusive hold. Copying first also keeps the loop from chasing the elements it
    // adds.
    lock.lock();
    values = Values(false);
  } else {
    values = other.FrontAll();
    lock.lock();
  }
  LinkedList& l = Storage();
  if (!front) return Append(values);
  // Pushed last to first to keep the order: (1, 2) ahead of (9) goes through (2, 9) to (1, 2, 9).
  for (std::size_t i = values.Len(); i > 0; --i) l.PushFrontValue(values[i - 1]);
}

void List::PushFrontList(const List& other) { PushList(other, true); }
void List::PushBackList(const List& other) { PushList(other, false); }

Element List::InsertAfter(const Element& mark, rt::Any v) {
  std::unique_lock lock(mu_);
  return Storage().InsertAfter(std::move(v), mark);
}

Element List::InsertBefore(const Element& mark, rt::Any v) {
  std::unique_lock lock(mu_);
  return Storage().InsertBefore(std::move(v), mark);
}

rt::Any List::PopFront() {
  std::unique_lock lock(mu_);
  // Storage creates a missing list even here, so popping from a List without one yields an empty
  // value and leaves empty storage behind.
  return Storage().PopFront();
}

rt::Any List::PopBack() {
  std::unique_lock lock(mu_);
  return Storage().PopBack();
}

rt::AnyList List::PopMany(rt::Int max, bool back) {
  std::unique_lock lock(mu_);
  LinkedList& l = Storage();
  std::size_t n = l.Len();
  if (n == 0) return rt::AnyList::Make(0);
  // The sign is tested before the cast, which would turn a negative max into a huge count. With 5
  // elements, max 3 takes 3, while 0, -1 or 9 takes all 5.
  if (max > 0 && static_cast<std::size_t>(max) < n) n = static_cast<std::size_t>(max);
  rt::AnyList out = rt::AnyList::Make(n);
  // Values are stored as they come off: two from the back of (a, b, c) give (c, b).
  for (std::size_t i = 0; i < n; ++i) out[i] = back ? l.PopBack() : l.PopFront();
  return out;
}

rt::AnyList List::PopFronts(rt::Int max) { return PopMany(max, false); }
rt::AnyList List::PopBacks(rt::Int max) { return PopMany(max, true); }

rt::Any List::Remove(const Element& e) {
  std::unique_lock lock(mu_);
  return Storage().Remove(e);
}

void List::Removes(std::span<const Element> elements) {
  std::unique_lock lock(mu_);
  LinkedList& l = Storage();
  for (const Element& e : elements) {
    // The check matters for none, on which Remove would panic. An element listed twice is skipped
    // the second time, as its owner is already cleared.
    if (l.Owns(e)) (void)l.Remove(e);
  }
}

void List::RemoveAll() {
  std::unique_lock lock(mu_);
  // The old storage is dropped, not emptied node by node here; its destructor detaches the
  // elements once no copy of the List shares it. Until then they still name the old LinkedList as
  // owner, so this List ignores them.
  MakeStorage();
}

void List::MoveBefore(const Element& e, const Element& mark) {
  std::unique_lock lock(mu_);
  Storage().MoveBefore(e, mark);
}

void List::MoveAfter(const Element& e, const Element& mark) {
  std::unique_lock lock(mu_);
  Storage().MoveAfter(e, mark);
}

void List::MoveToFront(const Element& e) {
  std::unique_lock lock(mu_);
  Storage().MoveToFront(e);
}

void List::MoveToBack(const Element& e) {
  std::unique_lock lock(mu_);
  Storage().MoveToBack(e);
}

Element List::Front() const {
  std::shared_lock lock(mu_);
  // Making the handle raises the node's count, which is atomic, so readers sharing the lock can do
  // this at once.
  return list_ ? list_->Front() : Element();
}

Element List::Back() const {
  std::shared_lock lock(mu_);
  return list_ ? list_->Back() : Element();
}

rt::Any List::FrontValue() const {
  std::shared_lock lock(mu_);
  // The length is checked first because Front gives none on an empty list, and Value panics on
  // none.
  return list_ && list_->Len() ? list_->Front().Value() : rt::Any();
}

rt::Any List::BackValue() const {
  std::shared_lock lock(mu_);
  return list_ && list_->Len() ? list_->Back().Value() : rt::Any();
}

rt::AnyList List::Values(bool backwards) const {
  // Returning early also protects &out[0] below, which needs at least one slot.
  if (!list_ || list_->Len() == 0) return {};
  rt::AnyList out = rt::AnyList::Make(list_->Len());
  list_->CopyValues(&out[0], backwards);
  return out;
}

rt::AnyList List::FrontAll() const {
  std::shared_lock lock(mu_);
  return Values(false);
}

rt::AnyList List::BackAll() const {
  std::shared_lock lock(mu_);
  return Values(true);
}

rt::Int List::Len() const {
  std::shared_lock lock(mu_);
  return rt::Int(list_ ? list_->Len() : 0);
}

void List::IteratorAsc(const std::function<bool(const Element&)>& f) const {
  std::shared_lock lock(mu_);
  // The shared lock is held for the whole walk, so a callback that calls a writer of this list
  // would wait on its own lock.
  if (list_) list_->Walk(false, f);
}

void List::IteratorDesc(const std::function<bool(const Element&)>& f) const {
  std::shared_lock lock(mu_);
  if (list_) list_->Walk(true, f);
}

void List::RLockFunc(const std::function<void(const LinkedList&)>& f) const {
  std::shared_lock lock(mu_);
  if (list_) f(*list_);
}

void List::LockFunc(const std::function<void(LinkedList&)>& f) {
  std::unique_lock lock(mu_);
  // Runs f even on a List without storage, which is created first, unlike RLockFunc.
  f(Storage());
}

rt::Ptr<List> New(bool safe) { return rt::New<List>(safe); }

rt::Ptr<List> NewFrom(const rt::AnyList& values, bool safe) {
  rt::Ptr<List> l = New(safe);
  // PushBacks creates the storage even for no values, whereas a List from New has none until its
  // first write.
  l->PushBacks(values);
  return l;
}

}  // namespace ylist
