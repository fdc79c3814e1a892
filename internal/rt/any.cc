/*
 * Carries out the rt::Any operations that cannot be done by copying bytes, through the type
 * descriptor's functions. A value that fits is built in buf_; a larger one sits in a block that
 * copies share. t_ is set only once the value exists, so a throwing copy leaves a nil rt::Any with
 * nothing to destroy.
 */
#include <cstdlib>
#include <new>

#include "internal/rt/panic.h"
#include "internal/rt/typeof.h"

namespace rt {

Any::Any(const error& e) {
  if (!e) return;
  const Type* t = e->GoType();
  new (buf_) error(e);
  t_ = t;
}

Kind Any::kind() const { return t_ ? t_->kind : Kind::Invalid; }

error Any::AsError() const {
  if (!t_) return nullptr;
  if (t_->is_error_handle) return *static_cast<const error*>(data());
  return nullptr;
}

Any Any::FromData(const Type* t, const void* data) {
  Any a;
  if (!t) return a;
  if (t->inline_storage) {
    t->copy_construct(a.buf_, data);
  } else {
    void* block = ::operator new(t->size, std::align_val_t(t->align));
    // Nothing owns the block until the Heap handle is made, so a failed copy must free it here.
    try {
      t->copy_construct(block, data);
    } catch (...) {
      ::operator delete(block, std::align_val_t(t->align));
      throw;
    }
    new (a.buf_) Heap(block, [t](const void* p) {
      t->destroy(const_cast<void*>(p));
      ::operator delete(const_cast<void*>(p), std::align_val_t(t->align));
    });
  }
  a.t_ = t;
  return a;
}

void Any::Destroy() noexcept {
  if (t_->inline_storage) {
    t_->destroy(buf_);
  } else {
    std::launder(reinterpret_cast<Heap*>(buf_))->~Heap();
  }
}

void Any::CopyThrough(const Any& o) {
  if (o.t_->inline_storage) {
    o.t_->copy_construct(buf_, o.buf_);
  } else {
    new (buf_) Heap(o.heap());
  }
  t_ = o.t_;
}

void Any::MoveThrough(Any& o) noexcept {
  o.t_->move_construct(buf_, o.buf_);
  t_ = o.t_;
  // The moved-from object still needs its destructor; Reset runs it and makes o nil.
  o.Reset();
}

bool operator==(const Any& a, const Any& b) {
  // Types come first: 5 as int and 5 as int64 are unequal, and an uncomparable type panics only
  // against itself.
  if (a.t_ != b.t_) return false;
  if (!a.t_) return true;
  if (!a.t_->equal) [[unlikely]] PanicUncomparable(a.t_);
  return a.t_->equal(a.data(), b.data());
}

std::size_t Any::Hash() const {
  if (!t_) return 0;
  if (!t_->hash) [[unlikely]] PanicUnhashable(t_);
  return detail::HashCombine(std::hash<const void*>()(t_), t_->hash(data()));
}

}  // namespace rt
