// Finding and calling the methods the codec honours (MarshalJSON,
// UnmarshalText, ...) on a value. A method that needs a pointer receiver is
// found on the pointer type of an addressable value and called through a
// pointer to a copy of the value, which is copied back afterwards.
#pragma once

#include "internal/rt/typeof.h"
#include "internal/rt/value.h"

namespace json::detail {

template <class Fn>
struct Method {
  Fn fn = nullptr;
  const rt::Type* via_pointer = nullptr;  // the pointer type whose method this is
  explicit operator bool() const { return fn != nullptr; }
};

// The method of v's type, or of its pointer type when v is addressable.
template <class Fn>
Method<Fn> FindMethod(const rt::Value& v, Fn rt::Hooks::*member) {
  const rt::Type* t = v.type();
  if (Fn fn = t->hooks.*member) return {fn, nullptr};
  if (t->kind != rt::Kind::Ptr && v.CanAddr()) {
    const rt::Type* pt = t->PtrTo();
    if (pt && pt->hooks.*member) return {pt->hooks.*member, pt};
  }
  return {};
}

// Calls call(receiver) with the receiver address m takes; write_back copies
// what a pointer-receiver method changed back into v.
template <class Fn, class Call>
auto CallMethod(const rt::Value& v, const Method<Fn>& m, bool write_back, Call call) {
  if (!m.via_pointer) return call(v.addr());
  rt::Value p = rt::Value::Zero(m.via_pointer);
  p.AllocPtr();
  const rt::Type* t = v.type();
  void* copy = p.Elem().addr();
  t->assign(copy, v.addr());
  auto result = call(p.addr());
  if (write_back) t->assign(v.addr(), copy);
  return result;
}

}  // namespace json::detail
