/*
 * Implements a run-time view of a typed value: a type descriptor, the address of the data, flags,
 * and sometimes an owner that keeps the data alive. Operations switch on the descriptor's kind,
 * then either read the address as the matching C++ type or go through the descriptor's operation
 * tables. Reaching an unexported field sets a read-only flag, which values derived from it inherit
 * and which setters, calls and extraction refuse. Setters check that the value may be set before
 * they look at its kind, and misuse panics through the cold failure functions. Conversion builds
 * on the same getters and setters, writing into a fresh zero value.
 */
#include "internal/rt/value.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "internal/rt/float_to_int.h"
#include "internal/rt/panic.h"
#include "internal/rt/utf8.h"

namespace rt {

namespace {

// Misuse of a Value panics with the texts of Go's reflect package. The
// failures are out of line, so that the checks cost a branch.
[[noreturn, gnu::cold, gnu::noinline]] void Fail(std::string text) { Throw(NewError(std::move(text))); }

// Go's reflect.ValueError.
[[noreturn, gnu::cold, gnu::noinline]] void FailKind(const char* method, Kind k) {
  // An invalid kind is spelled "zero", so Len on an empty Value reads "reflect: call of
  // reflect.Value.Len on zero Value".
  Fail(std::string("reflect: call of reflect.Value.") + method + " on " +
       (k == Kind::Invalid ? std::string("zero") : std::string(KindName(k))) + " Value");
}

[[noreturn, gnu::cold, gnu::noinline]] void FailAssign(const char* context, const Type* from, const Type* to) {
  Fail(std::string(context) + ": value of type " + from->name + " is not assignable to type " + to->name);
}

// The cast is unchecked, so callers must have matched the kind to T first. Members of Value write
// rt::At, because their own static At would hide this one.
template <class T>
T& At(void* p) {
  return *static_cast<T*>(p);
}

// A fresh block holding a zero value of t, owned by the returned handle.
std::shared_ptr<void> Allocate(const Type* t) {
  // Storage obtained with an explicit alignment must be released with the same alignment, both
  // when construct throws and in the deleter.
  void* block = ::operator new(t->size, std::align_val_t(t->align));
  try {
    t->construct(block);
  } catch (...) {
    ::operator delete(block, std::align_val_t(t->align));
    throw;
  }
  // The deleter keeps only the descriptor's address, which stays valid because descriptors live
  // until the process ends.
  return std::shared_ptr<void>(block, [t](void* p) {
    t->destroy(p);
    ::operator delete(p, std::align_val_t(t->align));
  });
}

[[noreturn, gnu::cold, gnu::noinline]] void FailFieldIndex() { Fail("reflect: Field index out of range"); }

// v when it has type `to`, else a new value of the interface type `to`
// holding v.
Value Assigned(const Value& v, const Type* to, const char* context) {
  // On a match the result shares v's data and owner, and nothing is copied.
  if (v.type() == to) [[likely]] return v;
  if (to->kind == Kind::Interface) {
    Value held = Value::Zero(to);
    // The interface may refuse the value, in which case control falls through to the assignment
    // failure below.
    if (to->iface->set(held.addr(), v.Interface())) return held;
  }
  FailAssign(context, v.type(), to);
}

}  // namespace

Value Value::Of(const Any& a) {
  if (a.IsNil()) return Value();
  // The view points into this private copy, not into a, because an Any can hold small values in
  // its own buffer and a may be a temporary. Flags of 0 make the result neither addressable nor
  // settable.
  auto keep = std::make_shared<Any>(a);
  Value v(a.type(), const_cast<void*>(keep->data()), 0);
  v.keep_ = std::move(keep);
  return v;
}

// No owner is recorded, so the caller must keep the object at p alive while the Value is in use.
Value Value::At(const Type* t, void* p, bool addressable) { return Value(t, p, addressable ? kAddressable : 0); }

Value Value::Zero(const Type* t) {
  auto keep = Allocate(t);
  // The address is taken before the handle is moved into keep_. The value is addressable, which
  // lets other members fill it through the ordinary setters.
  Value v(t, keep.get(), kAddressable);
  v.keep_ = std::move(keep);
  return v;
}

// Values built from just a type, an address and flags, as Index and Field build them, carry no
// owner. This copy takes root's owner, or keeps its own when root has none.
Value Value::WithOwner(const Value& root) const {
  Value v = *this;
  if (root.keep_) v.keep_ = root.keep_;
  return v;
}

void Value::MustKind(Kind k, const char* method) const {
  if (kind() != k) [[unlikely]] FailKind(method, kind());
}

// Go's order: the invalid value, then a read-only one, then an unaddressable one.
void Value::MustSettable(const char* method) const {
  if (CanSet()) [[likely]] return;
  // This panics for an invalid or read-only value, which leaves a missing address as the reason
  // reported next.
  MustExported(method);
  Fail(std::string("reflect: reflect.Value.") + method + " using unaddressable value");
}

void Value::MustExported(const char* method) const {
  if (!t_) [[unlikely]] FailKind(method, Kind::Invalid);
  if (flags_ & kReadOnly) [[unlikely]] {
    Fail(std::string("reflect: reflect.Value.") + method + " using value obtained using unexported field");
  }
}

bool Value::Bool() const {
  MustKind(Kind::Bool, "Bool");
  return rt::At<bool>(p_);
}

// Each kind is read at its own width and sign-extended, so an Int8 with all bits set gives -1.
// Reading a narrow field as 64 bits would pick up neighbouring memory.
std::int64_t Value::Int() const {
  switch (kind()) {
    case Kind::Int: return rt::At<std::int64_t>(p_);
    case Kind::Int8: return rt::At<signed char>(p_);
    case Kind::Int16: return rt::At<short>(p_);
    case Kind::Int32: return rt::At<std::int32_t>(p_);
    case Kind::Int64: return rt::At<std::int64_t>(p_);
    default: FailKind("Int", kind());
  }
}

// The narrower kinds are zero-extended, so a Uint8 with all bits set gives 255.
std::uint64_t Value::Uint() const {
  switch (kind()) {
    case Kind::Uint: return rt::At<std::uint64_t>(p_);
    case Kind::Uint8: return rt::At<unsigned char>(p_);
    case Kind::Uint16: return rt::At<unsigned short>(p_);
    case Kind::Uint32: return rt::At<std::uint32_t>(p_);
    case Kind::Uint64: return rt::At<std::uint64_t>(p_);
    case Kind::Uintptr: return rt::At<std::uintptr_t>(p_);
    default: FailKind("Uint", kind());
  }
}

double Value::Float() const {
  switch (kind()) {
    case Kind::Float32: return rt::At<float>(p_);
    case Kind::Float64: return rt::At<double>(p_);
    default: FailKind("Float", kind());
  }
}

std::complex<double> Value::Complex() const {
  switch (kind()) {
    case Kind::Complex64: {
      auto c = rt::At<std::complex<float>>(p_);
      return {c.real(), c.imag()};
    }
    case Kind::Complex128: return rt::At<std::complex<double>>(p_);
    default: FailKind("Complex", kind());
  }
}

// The reference points at the string in place, so it follows later changes and must not outlive
// the storage.
const std::string& Value::Str() const {
  MustKind(Kind::String, "Str");
  return rt::At<std::string>(p_);
}

void Value::SetBool(bool v) const {
  MustSettable("SetBool");
  MustKind(Kind::Bool, "SetBool");
  rt::At<bool>(p_) = v;
}

// The method is const because it writes through the address and leaves the Value itself unchanged.
// Narrow kinds keep the low bits without an error: 300 stored in an Int8 becomes 44.
void Value::SetInt(std::int64_t v) const {
  MustSettable("SetInt");
  switch (kind()) {
    case Kind::Int: rt::At<std::int64_t>(p_) = v; break;
    case Kind::Int8: rt::At<signed char>(p_) = static_cast<signed char>(v); break;
    case Kind::Int16: rt::At<short>(p_) = static_cast<short>(v); break;
    case Kind::Int32: rt::At<std::int32_t>(p_) = static_cast<std::int32_t>(v); break;
    case Kind::Int64: rt::At<std::int64_t>(p_) = v; break;
    default: FailKind("SetInt", kind());
  }
}

// As with SetInt, excess high bits are dropped: 256 stored in a Uint8 becomes 0.
void Value::SetUint(std::uint64_t v) const {
  MustSettable("SetUint");
  switch (kind()) {
    case Kind::Uint: rt::At<std::uint64_t>(p_) = v; break;
    case Kind::Uint8: rt::At<unsigned char>(p_) = static_cast<unsigned char>(v); break;
    case Kind::Uint16: rt::At<unsigned short>(p_) = static_cast<unsigned short>(v); break;
    case Kind::Uint32: rt::At<std::uint32_t>(p_) = static_cast<std::uint32_t>(v); break;
    case Kind::Uint64: rt::At<std::uint64_t>(p_) = v; break;
    case Kind::Uintptr: rt::At<std::uintptr_t>(p_) = static_cast<std::uintptr_t>(v); break;
    default: FailKind("SetUint", kind());
  }
}

// Narrowing a double to float is IEEE 754 rounding here, as in Go.
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);

void Value::SetFloat(double v) const {
  MustSettable("SetFloat");
  switch (kind()) {
    // Precision lost here is not recovered by Float: 0.1 stored in a Float32 reads back as about
    // 0.100000001.
    case Kind::Float32: rt::At<float>(p_) = static_cast<float>(v); break;
    case Kind::Float64: rt::At<double>(p_) = v; break;
    default: FailKind("SetFloat", kind());
  }
}

void Value::SetComplex(std::complex<double> v) const {
  MustSettable("SetComplex");
  switch (kind()) {
    case Kind::Complex64:
      rt::At<std::complex<float>>(p_) = {static_cast<float>(v.real()), static_cast<float>(v.imag())};
      break;
    case Kind::Complex128: rt::At<std::complex<double>>(p_) = v; break;
    default: FailKind("SetComplex", kind());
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
    // For a method value p_ is the receiver and not a Func, so is_nil must not be applied to it.
    // The test of method_ comes first for that reason, and such a value is never nil.
    case Kind::Func: return !method_ && t_->func->is_nil(p_);
    case Kind::Interface: return t_->iface->is_nil(p_);
    // Kinds without a nil, and the invalid Value, answer false instead of panicking.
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
      // Negative zero compares equal to 0, so the sign bit is tested too and -0.0 does not count
      // as the zero value.
      return f == 0 && !std::signbit(f);
    }
    case Kind::Complex64: case Kind::Complex128: {
      auto c = Complex();
      return c.real() == 0 && c.imag() == 0 && !std::signbit(c.real()) && !std::signbit(c.imag());
    }
    case Kind::String: return Str().empty();
    // Arrays and structs are zero when all their parts are, so an array of length 0 or a struct
    // without fields is zero. Unexported fields are inspected as well, since reading needs no
    // exported check.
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
    // What remains is judged by nil alone: a slice that is empty but not nil is not zero.
    default: return IsNil();
  }
}

std::size_t Value::Len() const {
  switch (kind()) {
    case Kind::Slice: return t_->slice->len(p_);
    case Kind::Array: return t_->len;
    case Kind::Map: return t_->map->len(p_);
    // This is the length in bytes, matching the byte positions that Index takes.
    case Kind::String: return rt::At<std::string>(p_).size();
    default: FailKind("Len", kind());
  }
}

std::size_t Value::Cap() const {
  switch (kind()) {
    case Kind::Slice: return t_->slice->cap(p_);
    case Kind::Array: return t_->len;
    default: FailKind("Cap", kind());
  }
}

Value Value::Index(std::size_t i) const {
  switch (kind()) {
    case Kind::Slice:  // the slice checks i itself
      // Slice elements live outside the slice handle, so they are addressable even when the handle
      // is not. Only the read-only flag is inherited.
      return Value(t_->elem, t_->slice->index(p_, i), kAddressable | (flags_ & kReadOnly));
    case Kind::Array:
      if (i >= t_->len) [[unlikely]] PanicIndex(i, t_->len);
      // Array elements lie inside the array itself, so they are addressable exactly when it is.
      return Value(t_->elem, t_->slice->index(p_, i), flags_);
    case Kind::String: {
      std::string& s = rt::At<std::string>(p_);
      if (i >= s.size()) [[unlikely]] PanicIndex(i, s.size());
      // The addressable flag is left out, so the bytes of a string can be read but not set.
      return Value(TypeOf<std::uint8_t>(), &s[i], flags_ & kReadOnly);  // a char read as uint8
    }
    default: FailKind("Index", kind());
  }
}

std::size_t Value::NumField() const {
  MustKind(Kind::Struct, "NumField");
  return t_->fields.size();
}

namespace {

inline const StructField& FieldOf(const Type* t, std::size_t i) {
  // The descriptor is tested for null before its kind is read, so an invalid Value gets the kind
  // failure instead of a null dereference.
  if (!t || t->kind != Kind::Struct) [[unlikely]] FailKind("Field", t ? t->kind : Kind::Invalid);
  if (i >= t->fields.size()) [[unlikely]] FailFieldIndex();
  return t->fields[i];
}

}  // namespace

const StructField& Value::FieldInfo(std::size_t i) const { return FieldOf(t_, i); }

Value Value::Field(std::size_t i) const { return FieldValue(FieldOf(t_, i)); }

Value Value::FieldValue(const StructField& f) const {
  // An unexported field adds the read-only flag, and no field removes it, so everything reached
  // below such a field stays read-only. The field must belong to this struct, because its address
  // is computed from p_ without a check.
  return Value(f.type(), f.addr(p_), f.IsExported() ? flags_ : flags_ | kReadOnly);
}

Value Value::FieldByName(std::string_view name) const {
  MustKind(Kind::Struct, "FieldByName");
  const FieldPath* path = t_->FieldByName(name);
  // An unknown name gives an invalid Value and not a panic, so callers must test the result.
  if (!path) return Value();
  if (path->index.size() == 1) return FieldValue(*path->field);
  return FieldByIndex(path->index);
}

Value Value::FieldByIndex(std::span<const int> index) const {
  auto [v, err] = FieldByIndexErr(index);
  if (err) Fail("reflect: indirection through nil pointer to embedded struct");
  return v;
}

Result<Value> Value::FieldByIndexErr(std::span<const int> index) const {
  Value v = *this;
  for (std::size_t i = 0; i < index.size(); ++i) {
    // Pointers are followed only between steps. For the index {2, 0}, field 2 is taken first, and
    // if it is a pointer to a struct it is dereferenced before field 0 is taken. A pointer at the
    // starting value is not followed, and an empty index returns the value itself.
    if (i > 0 && v.kind() == Kind::Ptr && v.t_->elem->kind == Kind::Struct) {
      if (v.IsNil()) {
        return {Value(), NewError("reflect: indirection through nil pointer to embedded struct field " + v.t_->elem->name)};
      }
      v = v.Elem();
    }
    // A negative index turns into a huge unsigned number, so the range check in FieldOf rejects
    // it.
    v = v.Field(static_cast<std::size_t>(index[i]));
  }
  return {std::move(v), nullptr};
}

Value Value::Addr() const {
  if (!CanAddr()) Fail("reflect.Value.Addr of unaddressable value");
  const Type* pt = t_->PtrTo();
  if (!pt || !pt->ptr->alias) Fail("reflect.Value.Addr: the pointer type of " + t_->name + " is not known");
  Value p = Zero(pt);
  // The new pointer aims at this value's own storage and shares its owner. With an empty keep_ the
  // pointer keeps nothing alive.
  pt->ptr->alias(p.p_, p_, keep_);
  // This replaces the addressable flag that Zero set, so the pointer itself cannot be set, while
  // its pointee can be unless it is read-only.
  p.flags_ = flags_ & kReadOnly;
  return p;
}

Value Value::MethodByName(std::string_view name) const {
  if (!t_) FailKind("MethodByName", Kind::Invalid);
  // An addressable value is looked up through its pointer type, so methods with pointer receivers
  // are found too. Pointers and interfaces use their own method set.
  const Type* pointer = kind() != Kind::Ptr && kind() != Kind::Interface && CanAddr() ? t_->PtrTo() : nullptr;
  const rt::Method* m = (pointer ? pointer : t_)->MethodByName(name);
  if (!m) return Value();
  // The result has the method's function type but keeps the receiver's address. kPointee records
  // that this address is the object itself and not a pointer handle, which Call needs to find the
  // receiver.
  Value v(m->type, p_, (flags_ & kReadOnly) | (pointer ? kPointee : 0));
  v.method_ = m;
  return v;
}

std::vector<Value> Value::ResultsOf(const Type* func, Slice<Any> results) {
  std::vector<Value> out(results.Len());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const Type* declared = func->out[i];
    const Any& r = results[i];
    Value& v = out[i];
    // A result declared as an interface must keep its declared type. The Any slot itself is
    // therefore the value here, and a nil error points at a shared nil error below.
    if (declared == TypeOf<Any>()) {
      v = Value(declared, const_cast<Any*>(&r), 0);
    } else if (declared == TypeOf<error>()) {
      v = Value(declared, const_cast<void*>(r.IsNil() ? &detail::NilError() : r.data()), 0);
    } else if (!r.IsNil()) {
      v = Value(r.type(), const_cast<void*>(r.data()), 0);
    }
    // The Values point into the result slice, so each valid one shares the ownership of its
    // storage.
    if (v.IsValid()) v.keep_ = results.Owner();
  }
  return out;
}

std::vector<Value> Value::Call(std::span<const Value> args) const {
  MustKind(Kind::Func, "Call");
  MustExported("Call");
  // Arguments are passed as views of their type and address, not as copies. An invalid Value is
  // let through with a null type, while a read-only one panics.
  const detail::CallArgs views(args, [](const Value& v) {
    if (v.IsValid()) v.MustExported("Call");
    return CallArg{v.t_, v.p_, nullptr};
  });
  // Method values are handled before the nil test and the function table, since both would read p_
  // as a Func.
  if (method_) {
    const void* object = flags_ & kPointee ? method_->ObjectOfPointee(p_) : method_->Object(p_);
    return ResultsOf(t_, method_->decl->call(object, views));
  }
  if (IsNil()) detail::ThrowNilFuncCall();
  return ResultsOf(t_, t_->func->call(p_, views));
}

Value Value::Elem() const {
  switch (kind()) {
    case Kind::Ptr: {
      void* e = t_->ptr->elem(p_);  // null for a nil pointer
      if (!e) return Value();
      // The pointee can be set even through a pointer that cannot, since writing to it does not
      // change the pointer.
      return Value(t_->elem, e, kAddressable | (flags_ & kReadOnly));
    }
    case Kind::Interface: {
      const void* data = nullptr;
      const Type* held = t_->iface->held(p_, &data);
      if (!held) return Value();
      // The held value is not addressable, so changing it means setting the whole interface.
      return Value(held, const_cast<void*>(data), flags_ & kReadOnly);
    }
    default: FailKind("Elem", kind());
  }
}

std::vector<Value> Value::MapKeys() const {
  MustKind(Kind::Map, "MapKeys");
  std::vector<Value> keys;
  keys.reserve(Len());
  const Type* kt = t_->key;
  t_->map->range(p_, [&](const void* k, void*) {
    // Each key is copied into a block of its own, so the list stays usable after the map changes.
    Value kv = Zero(kt);
    kt->assign(kv.p_, k);
    // Zero returns an addressable value, and replacing the flags makes the key unsettable again.
    kv.flags_ = flags_ & kReadOnly;
    keys.push_back(std::move(kv));
    return true;
  });
  return keys;
}

Value Value::MapIndex(std::string_view key) const {
  MustKind(Kind::Map, "MapIndex");
  // Text lookup exists only for maps keyed by string or Any. Any other key type fails as an
  // assignment would.
  if (!t_->map->find_text) FailAssign("reflect.Value.MapIndex", TypeOf<std::string>(), t_->key);
  void* found = t_->map->find_text(p_, key);
  if (!found) return Value();
  return Value(t_->elem, found, flags_ & kReadOnly);
}

Value Value::MapIndex(const Value& key) const {
  MustKind(Kind::Map, "MapIndex");
  // The key is converted to the map's key type, so the nested call takes the direct path and the
  // recursion ends after one step.
  if (key.t_ != t_->key) [[unlikely]] return MapIndex(Assigned(key, t_->key, "reflect.Value.MapIndex"));
  void* found = t_->map->find(p_, key.p_);
  if (!found) return Value();
  return Value(t_->elem, found, flags_ & kReadOnly);
}

void Value::SetMapIndex(const Value& key, const Value& v) const {
  MustKind(Kind::Map, "SetMapIndex");
  // A settable value is not required, because a map is a handle and the change goes to the table
  // it shares.
  MustExported("SetMapIndex");
  key.MustExported("SetMapIndex");
  // The converted key is held in a variable so that its storage lasts until erase or set has
  // finished.
  const Value k = Assigned(key, t_->key, "reflect.Value.SetMapIndex");
  if (!v.IsValid()) {
    // An invalid v deletes the key, and on a nil map there is nothing to delete.
    if (!IsNil()) t_->map->erase(p_, k.p_);
    return;
  }
  v.MustExported("SetMapIndex");
  t_->map->set(p_, k.p_, Assigned(v, t_->elem, "reflect.Value.SetMapIndex").p_);  // a nil map panics
}

void Value::MapRange(const std::function<bool(const Value&, const Value&)>& f) const {
  MustKind(Kind::Map, "MapRange");
  const Type* kt = t_->key;
  const Type* vt = t_->elem;
  const std::uint8_t flags = flags_ & kReadOnly;
  // The callback sees the map's own entries, without copies and without the right to set them.
  // Returning false stops the walk.
  t_->map->range(p_, [&](const void* k, void* v) { return f(Value(kt, const_cast<void*>(k), flags), Value(vt, v, flags)); });
}

void Value::Set(const Value& v) const {
  MustSettable("Set");
  // This also rejects an invalid v, so v.t_ is not null in the lines below.
  v.MustExported("Set");
  if (v.t_ == t_) {
    t_->assign(p_, v.p_);
    return;
  }
  if (kind() == Kind::Interface && t_->iface->set(p_, v.Interface())) return;
  FailAssign("reflect.Set", v.t_, t_);
}

void Value::SetZero() const {
  MustSettable("SetZero");
  Value z = Zero(t_);
  t_->assign(p_, z.p_);
}

void Value::MakeSlice(std::size_t len, std::size_t cap) const {
  MustSettable("MakeSlice");
  // The kind check also protects the table call: arrays use the same table type but leave make,
  // append, set_len and append_zero null.
  MustKind(Kind::Slice, "MakeSlice");
  t_->slice->make(p_, len, cap);
}

void Value::Append(const Value& elem) const {
  MustSettable("Append");
  MustKind(Kind::Slice, "Append");
  elem.MustExported("Append");
  // A converted element is a temporary that lives until the end of this statement, long enough for
  // append to copy it.
  t_->slice->append(p_, Assigned(elem, t_->elem, "reflect.Append").p_);
}

Value Value::AppendZero() const {
  MustSettable("Append");
  MustKind(Kind::Slice, "Append");
  // The result is the new last element in place, so a caller can fill it without building a
  // separate value first.
  return Value(t_->elem, t_->slice->append_zero(p_), kAddressable);
}

void Value::SetLen(std::size_t len) const {
  MustSettable("SetLen");
  MustKind(Kind::Slice, "SetLen");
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
  if (!t_->ptr->alloc) Fail("reflect: cannot allocate a value of type " + t_->name);
  t_->ptr->alloc(p_);
}

Any Value::Interface() const {
  if (!t_) return Any();
  if (flags_ & kReadOnly) Fail("reflect.Value.Interface: cannot return value obtained from unexported field or method");
  // The address of a method value is its receiver, so copying from it as a Func would read the
  // wrong object.
  if (method_) Fail("reflect.Value.Interface: a method value cannot be held in an interface value here");
  // An interface yields the value it holds, so one Any is not nested inside another.
  if (kind() == Kind::Interface) return t_->iface->get(p_);
  return Any::FromData(t_, p_);
}

const void* Value::Pointer() const {
  switch (kind()) {
    case Kind::Ptr: return t_->ptr->identity(p_);
    case Kind::Slice: return t_->slice->identity(p_);
    case Kind::Map: return t_->map->identity(p_);
    default: FailKind("Pointer", kind());
  }
}

namespace {

bool IsNumericKind(Kind k) { return IsIntegerKind(k) || IsFloatKind(k); }

// Go's numeric conversions: integers wrap to the target's width, floats
// truncate toward zero (float_to_int.h), and integers round to a float of
// the target's width in one step.
void ConvertNumber(const Value& in, const Value& out) {
  const Kind from = in.kind();
  const Kind to = out.kind();
  if (IsFloatKind(to)) {
    if (IsFloatKind(from)) return out.SetFloat(in.Float());
    if (to == Kind::Float32) {
      // Going through double would round twice. For 2^60 + 2^36 + 1 the double drops the final 1,
      // leaving a tie that rounds down to 2^60, while the direct conversion rounds up to 2^60 +
      // 2^37.
      return out.SetFloat(IsSignedKind(from) ? static_cast<float>(in.Int()) : static_cast<float>(in.Uint()));
    }
    return out.SetFloat(IsSignedKind(from) ? static_cast<double>(in.Int()) : static_cast<double>(in.Uint()));
  }
  // Integers pass through 64 bits and the setter cuts them to the target's width. An Int8 of -1
  // becomes all ones, which a Uint16 stores as 65535. Floats need the target kind already at this
  // step.
  const std::uint64_t bits = IsSignedKind(from)     ? static_cast<std::uint64_t>(in.Int())
                             : IsUnsignedKind(from) ? in.Uint()
                                                    : FloatToInteger(in.Float(), to);
  if (IsSignedKind(to)) return out.SetInt(static_cast<std::int64_t>(bits));
  out.SetUint(bits);
}

// Go's string(rune(n)) of an integer value: outside the character range it is U+FFFD.
char32_t RuneOf(const Value& v) {
  if (IsSignedKind(v.kind())) {
    const std::int64_t n = v.Int();
    // Surrogates pass this test and become U+FFFD later, in EncodeRune.
    return n < 0 || n > kMaxRune ? kRuneError : static_cast<char32_t>(n);
  }
  const std::uint64_t n = v.Uint();
  return n > kMaxRune ? kRuneError : static_cast<char32_t>(n);
}

// Text from a string, from []byte or []rune, or from an integer; false when
// v is none of these.
bool ConvertToText(const Value& v, std::string& out) {
  const Kind from = v.kind();
  if (IsIntegerKind(from)) {
    // The integer is taken as a character number: 65 gives "A", not "65".
    AppendRune(out, RuneOf(v));
    return true;
  }
  if (from == Kind::String) {
    out = v.Str();
    return true;
  }
  if (from != Kind::Slice) return false;
  const Kind elem = v.type()->elem->kind;
  const std::size_t n = v.Len();
  if (elem == Kind::Uint8) {
    // Index(0) would panic on an empty slice, so the copy is skipped and out stays empty.
    if (n) out.assign(static_cast<const char*>(v.Index(0).addr()), n);
    return true;
  }
  if (elem != Kind::Int32) return false;
  for (std::size_t i = 0; i < n; ++i) AppendRune(out, RuneOf(v.Index(i)));
  return true;
}

// []byte or []rune from text into out; false when out is neither.
bool ConvertFromText(const std::string& s, const Value& out) {
  // The target must already be known to be a slice, since the element type is read without a
  // check.
  const Kind elem = out.type()->elem->kind;
  if (elem == Kind::Uint8) {
    out.MakeSlice(s.size(), s.size());
    if (!s.empty()) std::memcpy(out.Index(0).addr(), s.data(), s.size());
    return true;
  }
  if (elem != Kind::Int32) return false;
  const std::u32string runes = DecodeRunes(s);
  // The length counts characters, not bytes: the two bytes C3 A9 make a slice of one element.
  out.MakeSlice(runes.size(), runes.size());
  for (std::size_t i = 0; i < runes.size(); ++i) out.Index(i).SetInt(static_cast<std::int64_t>(runes[i]));
  return true;
}

}  // namespace

Value Value::Convert(const Type* to) const {
  if (!t_ || !to) return Value();
  const Kind from = kind();
  // The result starts as a separate zero value, so it can be set without touching the source.
  Value out = Zero(to);
  if (to == t_) {
    to->assign(out.p_, p_);
    return out;
  }
  if (IsNumericKind(from) && IsNumericKind(to->kind)) {
    ConvertNumber(*this, out);
    return out;
  }
  if (IsComplexKind(from) && IsComplexKind(to->kind)) {
    out.SetComplex(Complex());
    return out;
  }
  // Integers reach this branch because a string target is not numeric. Named string types also
  // pass here, as a plain copy of the text.
  if (to->kind == Kind::String) {
    std::string s;
    if (!ConvertToText(*this, s)) return Value();
    out.SetString(std::move(s));
    return out;
  }
  if (from == Kind::String && to->kind == Kind::Slice) return ConvertFromText(Str(), out) ? out : Value();
  // Types of one kind and layout: named types over the same underlying type.
  if (from == to->kind && t_->size == to->size && from != Kind::Struct && from != Kind::Interface &&
      t_->elem == to->elem && t_->key == to->key && t_->len == to->len) {
    to->assign(out.p_, p_);  // the layouts agree, so the underlying value is copied as is
    return out;
  }
  // An invalid Value means that no conversion applies, so callers must test the result.
  return Value();
}

}  // namespace rt
