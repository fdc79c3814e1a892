// Value: a handle on a value of a known type at a known address, like Go's
// reflect.Value. The record walk, emptiness, deep copy, dumps, conversions
// and the JSON codec are written once over it.
//
// A Value made from an Any (Of) is a read-only view of its own copy; the
// elements of slices and the pointees of pointers are addressable and may be
// set; fields reached through an unexported field are read-only and cannot
// be turned back into an Any (CanInterface is false).
//
// Lifetime: only the values made by Of, Zero, Convert, MapKeys and Call
// own their storage; At and AddrOf borrow the caller's variable. Every value
// reached from another (Field, Index, Elem, MapIndex, MapRange's entries, a
// bound method) borrows too: it stays valid while the value it was reached from (and so its root)
// lives, as Go's reflect relies on the collector for. A step copies no
// reference count. What a map entry or an interface holds is seen in place,
// so MapIndex, MapRange and Elem of an interface are valid until that map
// or interface variable is changed. WithOwner makes a reached value that
// outlives its root.
//
// Methods and funcs: MethodByName binds a method to the value (Go's method
// value; an addressable value reaches its pointer's methods too, as Go's
// x.M() does), and Call calls it, or a func value, with reflect's rules.
//
//   rt::Value dot = rt::Value::AddrOf(&users).Index(0);     // addressable
//   dot.FieldByName("Name");                                 // promoted fields too
//   std::vector<rt::Value> out = dot.MethodByName("Rename").Call({rt::Value::Of("x")});
#pragma once

#include <complex>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/rt/typeof.h"

namespace rt {

class Value {
 public:
  Value() = default;  // the invalid value: no type

  static Value Of(const Any& a);
  // The variable at p, addressable.
  template <class T>
  static Value AddrOf(T* p) {
    return At(TypeOf<T>(), p);
  }
  static Value At(const Type* t, void* p, bool addressable = true);
  // A new addressable zero value of type t.
  static Value Zero(const Type* t);

  // This value, also holding the storage that root owns (when it owns any),
  // so that it stays valid after root is gone.
  Value WithOwner(const Value& root) const;

  bool IsValid() const { return t_ != nullptr; }
  const Type* type() const { return t_; }
  Kind kind() const { return t_ ? t_->kind : Kind::Invalid; }
  void* addr() const { return p_; }
  bool CanAddr() const { return flags_ & kAddressable; }
  bool CanSet() const { return (flags_ & kAddressable) && !(flags_ & kReadOnly); }
  bool CanInterface() const { return t_ && !(flags_ & kReadOnly); }

  // Scalars, read by kind (any integer width, either float width).
  bool Bool() const;
  std::int64_t Int() const;
  std::uint64_t Uint() const;
  double Float() const;
  std::complex<double> Complex() const;
  const std::string& Str() const;  // String kind only

  void SetBool(bool v) const;
  void SetInt(std::int64_t v) const;     // truncates to the kind's width, as Go's SetInt
  void SetUint(std::uint64_t v) const;
  void SetFloat(double v) const;         // float32 rounds (to +-Inf beyond its range)
  void SetComplex(std::complex<double> v) const;
  void SetString(std::string v) const;

  // Nil test for pointers, slices, maps, funcs and interfaces; false otherwise.
  bool IsNil() const;
  // Whether the value is the zero value of its type.
  bool IsZero() const;

  // A pointer to this addressable value (Go's &x): not itself
  // addressable, keeping the root alive when the value holds it (Of,
  // Zero, WithOwner), else borrowing as reached values do.
  Value Addr() const;

  // Slices, arrays, strings and maps. Index past the end panics with Go's
  // run-time text; the bytes of a string are read-only uint8 values.
  std::size_t Len() const;
  std::size_t Cap() const;
  Value Index(std::size_t i) const;

  // Records.
  std::size_t NumField() const;
  const StructField& FieldInfo(std::size_t i) const;
  Value Field(std::size_t i) const;
  // Go's FieldByName: the shallowest field of that name through embedded
  // records (invalid when absent, or two at that depth); a nil embedded
  // pointer on the way panics.
  Value FieldByName(std::string_view name) const;
  // The field at a path of field indexes (FieldPath::index), following
  // embedded pointers; a nil one panics, or with Err is the error
  // "reflect: indirection through nil pointer to embedded struct field T".
  Value FieldByIndex(std::span<const int> index) const;
  Value FieldByIndex(std::initializer_list<int> index) const { return FieldByIndex(std::span(index.begin(), index.size())); }
  Result<Value> FieldByIndexErr(std::span<const int> index) const;

  // The method of that name, bound to this value: a value of the method's
  // func type (invalid when there is none). A value that is not a pointer
  // looks in the pointer's method set when it is addressable, else in its
  // own. The method value borrows this value.
  Value MethodByName(std::string_view name) const;
  // reflect's Call of a func value or a method value: each argument must be
  // assignable to its parameter (the type itself; anything for interface
  // {}; an error or the zero Value for error), a variadic func takes its
  // ...E one by one; Go's panic texts for a misfit, a wrong count or a nil
  // func. The results are values of the result types (an error result is
  // a value of type error, nil when none), owning their storage together.
  std::vector<Value> Call(std::span<const Value> args) const;
  std::vector<Value> Call(std::initializer_list<Value> args) const {
    return Call(std::span<const Value>(args.begin(), args.size()));
  }

  // Pointer: the pointee (addressable); interface: the held value
  // (read in place, not addressable). A nil pointer or interface gives the
  // invalid value.
  Value Elem() const;

  // Maps. MapIndex gives a read-only view of the entry's value, invalid when
  // the key is absent; MapKeys gives copies. A key (or value) for a map of
  // interface keys (or values) may be of any type the interface holds.
  std::vector<Value> MapKeys() const;
  Value MapIndex(const Value& key) const;
  // The same with a text key, which makes no string for a map of text
  // keys; a map whose keys a text cannot be panics as Go does.
  Value MapIndex(std::string_view key) const;
  void SetMapIndex(const Value& key, const Value& v) const;  // an invalid v deletes
  void MapRange(const std::function<bool(const Value& k, const Value& v)>& f) const;

  // Writes (the value must be settable).
  void Set(const Value& v) const;  // v's type must be identical, or the target an interface
  void SetZero() const;
  void MakeSlice(std::size_t len, std::size_t cap) const;
  void Append(const Value& elem) const;
  // s = append(s, zero), giving the new element, settable, to fill in place.
  Value AppendZero() const;
  // s = s[:len] on the same buffer; past the capacity it panics as Go does.
  void SetLen(std::size_t len) const;
  void MakeMap() const;
  void AllocPtr() const;  // points a pointer at a new zero value

  // The value as an Any (a copy); nil for the invalid value.
  Any Interface() const;

  // Go's conversion between numeric kinds (floats to integers as in
  // float_to_int.h), between text and []byte or []rune, from an integer to
  // text, and between types of one kind and layout (named types over the
  // same underlying type). Invalid when the conversion does not exist.
  Value Convert(const Type* to) const;

  // Identity of a reference value (pointer, slice, map): the address it refers to.
  const void* Pointer() const;

 private:
  // kPointee: a method value whose address is the pointee of the method
  // set's pointer type.
  enum : std::uint8_t { kAddressable = 1, kReadOnly = 2, kPointee = 4 };
  Value(const Type* t, void* p, std::uint8_t flags) : t_(t), p_(p), flags_(flags) {}
  void MustKind(Kind k, const char* method) const;
  void MustSettable(const char* method) const;
  void MustExported(const char* method) const;
  Value FieldValue(const StructField& f) const;  // f is one of this record's fields
  // The results of a call as values of func's result types, sharing one block.
  static std::vector<Value> ResultsOf(const Type* func, Slice<Any> results);

  const Type* t_ = nullptr;
  void* p_ = nullptr;
  std::uint8_t flags_ = 0;
  const Method* method_ = nullptr;  // method values: the bound method
  std::shared_ptr<void> keep_;  // the owned storage (roots and WithOwner only)
};

}  // namespace rt
