#include "internal/rt/value.h"

#include <cstring>

#include "internal/rt/panic.h"
#include "internal/rt/utf8.h"

namespace rt {

namespace {

[[noreturn]] void Fail(const std::string& what) { Throw(NewError("reflect: " + what)); }

template <class T>
T& At(void* p) {
  return *static_cast<T*>(p);
}

// A fresh block holding a zero value of t, owned by the returned handle.
std::shared_ptr<void> Allocate(const Type* t) {
  void* block = ::operator new(t->size, std::align_val_t(t->align));
  try {
    t->construct(block);
  } catch (...) {
    ::operator delete(block, std::align_val_t(t->align));
    throw;
  }
  return std::shared_ptr<void>(block, [t](void* p) {
    t->destroy(p);
    ::operator delete(p, std::align_val_t(t->align));
  });
}

}  // namespace

Value Value::Of(const Any& a) {
  if (a.IsNil()) return Value();
  auto keep = std::make_shared<Any>(a);
  void* p = const_cast<void*>(keep->data());
  return Value(a.type(), p, 0, std::move(keep));
}

Value Value::At(const Type* t, void* p, bool addressable) {
  return Value(t, p, addressable ? kAddressable : 0, nullptr);
}

Value Value::Zero(const Type* t) {
  auto keep = Allocate(t);
  void* p = keep.get();
  return Value(t, p, kAddressable, std::move(keep));
}

void Value::MustKind(Kind k, const char* op) const {
  if (kind() != k) Fail(std::string("call of reflect.Value.") + op + " on " + std::string(KindName(kind())) + " Value");
}

void Value::MustSettable(const char* op) const {
  if (!CanSet()) Fail(std::string("reflect.Value.") + op + " using unaddressable or read-only value");
}

bool Value::Bool() const {
  MustKind(Kind::Bool, "Bool");
  return rt::At<bool>(p_);
}

std::int64_t Value::Int() const {
  switch (kind()) {
    case Kind::Int: return rt::At<std::int64_t>(p_);
    case Kind::Int8: return rt::At<signed char>(p_);
    case Kind::Int16: return rt::At<short>(p_);
    case Kind::Int32: return rt::At<std::int32_t>(p_);
    case Kind::Int64: return rt::At<std::int64_t>(p_);
    default: Fail("call of reflect.Value.Int on " + std::string(KindName(kind())) + " Value");
  }
}

std::uint64_t Value::Uint() const {
  switch (kind()) {
    case Kind::Uint: return rt::At<std::uint64_t>(p_);
    case Kind::Uint8: return rt::At<unsigned char>(p_);
    case Kind::Uint16: return rt::At<unsigned short>(p_);
    case Kind::Uint32: return rt::At<std::uint32_t>(p_);
    case Kind::Uint64: return rt::At<std::uint64_t>(p_);
    case Kind::Uintptr: return rt::At<std::uintptr_t>(p_);
    default: Fail("call of reflect.Value.Uint on " + std::string(KindName(kind())) + " Value");
  }
}

double Value::Float() const {
  switch (kind()) {
    case Kind::Float32: return rt::At<float>(p_);
    case Kind::Float64: return rt::At<double>(p_);
    default: Fail("call of reflect.Value.Float on " + std::string(KindName(kind())) + " Value");
  }
}

std::complex<double> Value::Complex() const {
  switch (kind()) {
    case Kind::Complex64: {
      auto c = rt::At<std::complex<float>>(p_);
      return {c.real(), c.imag()};
    }
    case Kind::Complex128: return rt::At<std::complex<double>>(p_);
    default: Fail("call of reflect.Value.Complex on " + std::string(KindName(kind())) + " Value");
  }
}

const std::string& Value::Str() const {
  MustKind(Kind::String, "Str");
  return rt::At<std::string>(p_);
}

void Value::SetBool(bool v) const {
  MustSettable("SetBool");
  MustKind(Kind::Bool, "SetBool");
  rt::At<bool>(p_) = v;
}

void Value::SetInt(std::int64_t v) const {
  MustSettable("SetInt");
  switch (kind()) {
    case Kind::Int: rt::At<std::int64_t>(p_) = v; break;
    case Kind::Int8: rt::At<signed char>(p_) = static_cast<signed char>(v); break;
    case Kind::Int16: rt::At<short>(p_) = static_cast<short>(v); break;
    case Kind::Int32: rt::At<std::int32_t>(p_) = static_cast<std::int32_t>(v); break;
    case Kind::Int64: rt::At<std::int64_t>(p_) = v; break;
    default: Fail("call of reflect.Value.SetInt on " + std::string(KindName(kind())) + " Value");
  }
}

void Value::SetUint(std::uint64_t v) const {
  MustSettable("SetUint");
  switch (kind()) {
    case Kind::Uint: rt::At<std::uint64_t>(p_) = v; break;
    case Kind::Uint8: rt::At<unsigned char>(p_) = static_cast<unsigned char>(v); break;
    case Kind::Uint16: rt::At<unsigned short>(p_) = static_cast<unsigned short>(v); break;
    case Kind::Uint32: rt::At<std::uint32_t>(p_) = static_cast<std::uint32_t>(v); break;
    case Kind::Uint64: rt::At<std::uint64_t>(p_) = v; break;
    case Kind::Uintptr: rt::At<std::uintptr_t>(p_) = static_cast<std::uintptr_t>(v); break;
    default: Fail("call of reflect.Value.SetUint on " + std::string(KindName(kind())) + " Value");
  }
}

void Value::SetFloat(double v) const {
  MustSettable("SetFloat");
  switch (kind()) {
    case Kind::Float32: rt::At<float>(p_) = static_cast<float>(v); break;
    case Kind::Float64: rt::At<double>(p_) = v; break;
    default: Fail("call of reflect.Value.SetFloat on " + std::string(KindName(kind())) + " Value");
  }
}

void Value::SetComplex(std::complex<double> v) const {
  MustSettable("SetComplex");
  switch (kind()) {
    case Kind::Complex64:
      rt::At<std::complex<float>>(p_) = {static_cast<float>(v.real()), static_cast<float>(v.imag())};
      break;
    case Kind::Complex128: rt::At<std::complex<double>>(p_) = v; break;
    default: Fail("call of reflect.Value.SetComplex on " + std::string(KindName(kind())) + " Value");
  }
}

void Value::SetString(std::string v) const {
  MustSettable("SetString");
  MustKind(Kind::String, "SetString");
  rt::At<std::string>(p_) = std::move(v);
}

bool Value::IsNil() const {
  switch (kind()) {
    case Kind::Ptr: return t_->ptr->is_nil(p_);
    case Kind::Slice: return t_->slice->is_nil(p_);
    case Kind::Map: return t_->map->is_nil(p_);
    case Kind::Func: return t_->func->is_nil(p_);
    case Kind::Interface: return t_->iface->is_nil(p_);
    default: return false;
  }
}

bool Value::IsZero() const {
  switch (kind()) {
    case Kind::Invalid: return true;
    case Kind::Bool: return !Bool();
    case Kind::Int: case Kind::Int8: case Kind::Int16: case Kind::Int32: case Kind::Int64: return Int() == 0;
    case Kind::Uint: case Kind::Uint8: case Kind::Uint16: case Kind::Uint32: case Kind::Uint64: case Kind::Uintptr:
      return Uint() == 0;
    case Kind::Float32: case Kind::Float64: {
      double f = Float();
      return f == 0 && !std::signbit(f);
    }
    case Kind::Complex64: case Kind::Complex128: {
      auto c = Complex();
      return c.real() == 0 && c.imag() == 0 && !std::signbit(c.real()) && !std::signbit(c.imag());
    }
    case Kind::String: return Str().empty();
    case Kind::Array:
      for (std::size_t i = 0; i < Len(); ++i) {
        if (!Index(i).IsZero()) return false;
      }
      return true;
    case Kind::Struct:
      for (std::size_t i = 0; i < NumField(); ++i) {
        if (!Field(i).IsZero()) return false;
      }
      return true;
    default: return IsNil();
  }
}

std::size_t Value::Len() const {
  switch (kind()) {
    case Kind::Slice: case Kind::Array: return t_->slice->len(p_);
    case Kind::Map: return t_->map->len(p_);
    case Kind::String: return Str().size();
    default: Fail("call of reflect.Value.Len on " + std::string(KindName(kind())) + " Value");
  }
}

std::size_t Value::Cap() const {
  switch (kind()) {
    case Kind::Slice: case Kind::Array: return t_->slice->cap(p_);
    default: Fail("call of reflect.Value.Cap on " + std::string(KindName(kind())) + " Value");
  }
}

Value Value::Index(std::size_t i) const {
  switch (kind()) {
    case Kind::Slice: {
      if (i >= Len()) Fail("slice index out of range");
      return Value(t_->elem, t_->slice->index(p_, i), kAddressable | (flags_ & kReadOnly), keep_);
    }
    case Kind::Array: {
      if (i >= Len()) Fail("array index out of range");
      return Value(t_->elem, t_->slice->index(p_, i), flags_, keep_);
    }
    case Kind::String: {
      if (i >= Len()) Fail("string index out of range");
      unsigned char b = static_cast<unsigned char>(Str()[i]);
      Value v = Zero(TypeOf<unsigned char>());
      *static_cast<unsigned char*>(v.p_) = b;
      v.flags_ = flags_ & kReadOnly;
      return v;
    }
    default: Fail("call of reflect.Value.Index on " + std::string(KindName(kind())) + " Value");
  }
}

Value Value::Field(std::size_t i) const {
  MustKind(Kind::Struct, "Field");
  const StructField& f = t_->fields.at(i);
  std::uint8_t flags = flags_;
  if (!f.IsExported()) flags |= kReadOnly;
  return Value(f.type(), f.addr(p_), flags, keep_);
}

Value Value::FieldByName(std::string_view name) const {
  MustKind(Kind::Struct, "FieldByName");
  for (std::size_t i = 0; i < t_->fields.size(); ++i) {
    if (t_->fields[i].name == name) return Field(i);
  }
  return Value();
}

Value Value::Elem() const {
  switch (kind()) {
    case Kind::Ptr: {
      if (t_->ptr->is_nil(p_)) return Value();
      return Value(t_->elem, t_->ptr->elem(p_), kAddressable | (flags_ & kReadOnly), keep_);
    }
    case Kind::Interface: {
      Any held = t_->iface->get(p_);
      if (held.IsNil()) return Value();
      Value v = Of(held);
      v.flags_ |= flags_ & kReadOnly;
      return v;
    }
    default: Fail("call of reflect.Value.Elem on " + std::string(KindName(kind())) + " Value");
  }
}

std::vector<Value> Value::MapKeys() const {
  MustKind(Kind::Map, "MapKeys");
  std::vector<Value> keys;
  keys.reserve(Len());
  const Type* kt = t_->key;
  t_->map->range(p_, [&](const void* k, void*) {
    Value kv = Zero(kt);
    kt->assign(kv.p_, k);
    kv.flags_ = flags_ & kReadOnly;
    keys.push_back(std::move(kv));
    return true;
  });
  return keys;
}

Value Value::MapIndex(const Value& key) const {
  MustKind(Kind::Map, "MapIndex");
  if (key.t_ != t_->key) Fail("reflect.Value.MapIndex: key of type " + key.t_->name + " for " + t_->name);
  void* found = t_->map->find(p_, key.p_);
  if (!found) return Value();
  Value v = Zero(t_->elem);
  t_->elem->assign(v.p_, found);
  v.flags_ = flags_ & kReadOnly;
  return v;
}

void Value::SetMapIndex(const Value& key, const Value& v) const {
  MustKind(Kind::Map, "SetMapIndex");
  if (flags_ & kReadOnly) Fail("reflect.Value.SetMapIndex using read-only value");
  if (key.t_ != t_->key) Fail("reflect.Value.SetMapIndex: key of type " + key.t_->name + " for " + t_->name);
  if (!v.IsValid()) {
    if (!IsNil()) t_->map->erase(p_, key.p_);
    return;
  }
  if (IsNil()) Fail("assignment to entry in nil map");
  if (v.t_ == t_->elem) {
    t_->map->set(p_, key.p_, v.p_);
    return;
  }
  Value slot = Zero(t_->elem);
  slot.Set(v);
  t_->map->set(p_, key.p_, slot.p_);
}

void Value::MapRange(const std::function<bool(const Value&, const Value&)>& f) const {
  MustKind(Kind::Map, "MapRange");
  const Type* kt = t_->key;
  const Type* vt = t_->elem;
  std::uint8_t flags = flags_ & kReadOnly;
  t_->map->range(p_, [&](const void* k, void* v) {
    return f(Value(kt, const_cast<void*>(k), flags, keep_), Value(vt, v, flags, keep_));
  });
}

void Value::Set(const Value& v) const {
  MustSettable("Set");
  if (!v.IsValid()) Fail("reflect.Value.Set with the invalid value");
  if (!v.CanInterface()) Fail("reflect.Value.Set using value obtained using unexported field");
  if (v.t_ == t_) {
    t_->assign(p_, v.p_);
    return;
  }
  if (kind() == Kind::Interface) {
    if (!t_->iface->set(p_, v.Interface())) Fail("value of type " + v.t_->name + " is not assignable to type " + t_->name);
    return;
  }
  Fail("value of type " + v.t_->name + " is not assignable to type " + t_->name);
}

void Value::SetZero() const {
  MustSettable("SetZero");
  Value z = Zero(t_);
  t_->assign(p_, z.p_);
}

void Value::MakeSlice(std::size_t len, std::size_t cap) const {
  MustSettable("MakeSlice");
  MustKind(Kind::Slice, "MakeSlice");
  t_->slice->make(p_, len, cap);
}

void Value::Append(const Value& elem) const {
  MustSettable("Append");
  MustKind(Kind::Slice, "Append");
  if (elem.t_ == t_->elem) {
    t_->slice->append(p_, elem.p_);
    return;
  }
  Value slot = Zero(t_->elem);
  slot.Set(elem);
  t_->slice->append(p_, slot.p_);
}

void Value::SetLen(std::size_t len) const {
  MustSettable("SetLen");
  MustKind(Kind::Slice, "SetLen");
  if (len > Cap()) Fail("reflect: slice length out of range in SetLen");
  t_->slice->set_len(p_, len);
}

void Value::MakeMap() const {
  MustSettable("MakeMap");
  MustKind(Kind::Map, "MakeMap");
  t_->map->make(p_);
}

void Value::AllocPtr() const {
  MustSettable("AllocPtr");
  MustKind(Kind::Ptr, "AllocPtr");
  if (!t_->ptr->alloc) Fail("cannot allocate a value of type " + t_->name);
  t_->ptr->alloc(p_);
}

Any Value::Interface() const {
  if (!t_) return Any();
  if (flags_ & kReadOnly) Fail("reflect.Value.Interface: cannot return value obtained from unexported field or method");
  if (kind() == Kind::Interface) return t_->iface->get(p_);
  return Any::FromData(t_, p_);
}

const void* Value::Pointer() const {
  switch (kind()) {
    case Kind::Ptr: return t_->ptr->identity(p_);
    case Kind::Slice: return t_->slice->identity(p_);
    case Kind::Map: return t_->map->identity(p_);
    default: Fail("call of reflect.Value.Pointer on " + std::string(KindName(kind())) + " Value");
  }
}

namespace {

bool IsNumericKind(Kind k) { return IsIntegerKind(k) || IsFloatKind(k); }

}  // namespace

Value Value::Convert(const Type* to) const {
  if (!t_ || !to) return Value();
  if (to == t_) {
    Value v = Zero(to);
    to->assign(v.p_, p_);
    return v;
  }
  Kind from = kind();
  Value out = Zero(to);
  if (IsNumericKind(from) && IsNumericKind(to->kind)) {
    if (IsFloatKind(to->kind)) {
      out.SetFloat(IsSignedKind(from) ? static_cast<double>(Int())
                   : IsUnsignedKind(from) ? static_cast<double>(Uint())
                                          : Float());
    } else if (IsSignedKind(to->kind)) {
      out.SetInt(IsSignedKind(from) ? Int()
                 : IsUnsignedKind(from) ? static_cast<std::int64_t>(Uint())
                                        : static_cast<std::int64_t>(Float()));
    } else {
      out.SetUint(IsSignedKind(from) ? static_cast<std::uint64_t>(Int())
                  : IsUnsignedKind(from) ? Uint()
                                         : static_cast<std::uint64_t>(Float()));
    }
    return out;
  }
  if (IsComplexKind(from) && IsComplexKind(to->kind)) {
    out.SetComplex(Complex());
    return out;
  }
  if (to->kind == Kind::String) {
    if (IsIntegerKind(from)) {
      std::string s;
      // Values outside the character range become U+FFFD.
      AppendRune(s, IsSignedKind(from) ? static_cast<char32_t>(Int() < 0 || Int() > kMaxRune ? kRuneError : Int())
                                       : static_cast<char32_t>(Uint() > kMaxRune ? kRuneError : Uint()));
      out.SetString(std::move(s));
      return out;
    }
    if (from == Kind::String) {
      out.SetString(Str());
      return out;
    }
    if (from == Kind::Slice && t_->elem->kind == Kind::Uint8) {
      std::string s(static_cast<const char*>(static_cast<const void*>(t_->slice->len(p_) ? t_->slice->index(p_, 0) : nullptr)),
                    t_->slice->len(p_));
      out.SetString(std::move(s));
      return out;
    }
    if (from == Kind::Slice && t_->elem->kind == Kind::Int32) {
      std::string s;
      for (std::size_t i = 0; i < Len(); ++i) AppendRune(s, static_cast<char32_t>(Index(i).Int()));
      out.SetString(std::move(s));
      return out;
    }
    return Value();
  }
  if (from == Kind::String && to->kind == Kind::Slice && to->elem->kind == Kind::Uint8) {
    const std::string& s = Str();
    out.MakeSlice(s.size(), s.size());
    if (!s.empty()) std::memcpy(to->slice->index(out.p_, 0), s.data(), s.size());
    return out;
  }
  // Types of one kind and layout: named types over the same underlying type.
  if (from == to->kind && t_->size == to->size && from != Kind::Struct && from != Kind::Interface) {
    bool same_shape = (t_->elem == to->elem) && (t_->key == to->key) && t_->len == to->len;
    if (same_shape) {
      to->assign(out.p_, p_);  // the layouts agree, so the underlying value is copied as is
      return out;
    }
  }
  return Value();
}

}  // namespace rt
