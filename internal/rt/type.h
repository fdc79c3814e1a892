// Type descriptors: one immutable object per Go type; pointer equality is
// type identity. Descriptors are made on first use by TypeOf<T>() and live
// until the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <atomic>

#include "internal/rt/error.h"
#include "internal/rt/kind.h"
#include "internal/rt/slice.h"

namespace rt {

class Any;
struct Type;
struct Hooks;
struct Method;      // method.h
struct MethodDecl;  // method.h
class FmtState;

// One field of a record type, in declaration order.
struct StructField {
  std::string name;
  std::string pkg_path;  // empty for exported fields
  std::string tag;       // the Go-syntax tag text
  bool embedded = false;
  int index = 0;
  // Embedded fields: the hooks of the field's type as hooks of the record
  // (Go's promoted methods), for a record value and for a pointer to one.
  const Hooks* (*promoted_value)() = nullptr;
  const Hooks* (*promoted_ptr)() = nullptr;
  const Type* (*type_fn)() = nullptr;  // resolved lazily: records may refer to themselves
  void* (*addr)(void* record) = nullptr;

  const Type* type() const { return type_fn(); }
  bool IsExported() const { return pkg_path.empty(); }
};

// A field found by name through embedded records, as Go's FieldByName
// finds it: the field and the field indexes that lead to it, one per
// record on the way.
struct FieldPath {
  const StructField* field = nullptr;
  std::vector<int> index;
};

// One argument of a call through a descriptor: a value of type `type` at
// `data` (no type: the zero Value, or a nil Any), and the Any it sits in
// when it is one, which an interface {} parameter takes as it is.
struct CallArg {
  const Type* type = nullptr;
  const void* data = nullptr;
  const Any* boxed = nullptr;
};

// Every hook by name, for code that treats them alike.
#define YX_RT_FOR_EACH_HOOK(X) \
  X(String) X(Error) X(GoString) X(Format) X(MarshalJSON) X(MarshalText) X(UnmarshalJSON) \
  X(UnmarshalText) X(UnmarshalValue) X(DeepCopy) X(Set) X(Interfaces) X(MapStrAny) X(IsZero)

// Hooks: methods with fixed signatures found on a type at compile time.
// A hook of the value type is also a hook of the pointer type; a hook that
// needs a mutable receiver (a non-const member) is a hook of the pointer only.
// A record also has the hooks of its embedded fields that it does not
// declare itself (Go's promoted methods: the shallowest wins, two at the
// same depth cancel out). Each takes the address of a value of the
// descriptor's own type.
struct Hooks {
#define YX_RT_HOOK_SLOT(name) k##name,
  enum Slot { YX_RT_FOR_EACH_HOOK(YX_RT_HOOK_SLOT) kCount };
#undef YX_RT_HOOK_SLOT

  std::string (*String)(const void*) = nullptr;
  std::string (*Error)(const void*) = nullptr;
  std::string (*GoString)(const void*) = nullptr;
  void (*Format)(const void*, FmtState&, char32_t verb) = nullptr;
  Result<Bytes> (*MarshalJSON)(const void*) = nullptr;
  Result<Bytes> (*MarshalText)(const void*) = nullptr;
  error (*UnmarshalJSON)(void*, const Bytes&) = nullptr;
  error (*UnmarshalText)(void*, const Bytes&) = nullptr;
  error (*UnmarshalValue)(void*, const Any&) = nullptr;
  Any (*DeepCopy)(const void*) = nullptr;
  Any (*Set)(void*, const Any& v) = nullptr;           // returns the old value
  Any (*Interfaces)(const void*) = nullptr;            // holds a Slice<Any>
  Any (*MapStrAny)(const void*) = nullptr;             // holds a Map<std::string, Any>
  bool (*IsZero)(const void*) = nullptr;               // time values: IsZero beside Date
  // How deep in embedded fields each hook was found; 0 for the type's own.
  std::uint8_t depth[kCount] = {};
};

// Operations on slices, arrays, maps, pointers, interfaces and functions,
// each on the address of a value of the descriptor's type.
struct SliceOps {
  std::size_t (*len)(const void*);
  std::size_t (*cap)(const void*);
  void* (*index)(const void*, std::size_t);
  bool (*is_nil)(const void*);
  void (*make)(void*, std::size_t len, std::size_t cap);  // slices only
  void (*append)(void*, const void* elem);                // slices only
  void (*set_len)(void*, std::size_t len);                // slices only; len <= cap
  const void* (*identity)(const void*);
  void* (*append_zero)(void*);                            // slices only: the new zero element
};struct MapOps {
  std::size_t (*len)(const void*);
  bool (*is_nil)(const void*);
  void (*make)(void*);
  void* (*find)(const void*, const void* key);
  void (*set)(void*, const void* key, const void* value);
  bool (*erase)(void*, const void* key);
  // Calls f for each entry until it returns false.
  void (*range)(const void*, const std::function<bool(const void* key, void* value)>& f);
  const void* (*identity)(const void*);
  // The value under a text key; absent for maps whose keys a text cannot
  // be (neither string nor interface {}).
  void* (*find_text)(const void*, std::string_view key);
};
struct PtrOps {
  bool (*is_nil)(const void*);
  void* (*elem)(const void*);
  void (*alloc)(void*);  // points the pointer at a new zero value
  void (*set_nil)(void*);
  const void* (*identity)(const void*);
  // Points the pointer at target, a value of the element type, keeping
  // owner (which may be empty) alive while the pointer lives.
  void (*alias)(void* ptr, void* target, const std::shared_ptr<void>& owner);
};
struct InterfaceOps {
  bool (*is_nil)(const void*);
  Any (*get)(const void*);              // the held dynamic value
  bool (*set)(void*, const Any& v);     // false when v does not satisfy the interface
  // The held dynamic value in place: its type (null when nil), and its
  // address in *data.
  const Type* (*held)(const void*, const void** data);
};
struct FuncOps {
  bool (*is_nil)(const void*);
  // reflect's Call of a func that is not nil: arguments of the parameter
  // types (the variadic ones one by one), the results in order.
  Slice<Any> (*call)(const void*, std::span<const CallArg> args);
};

struct Type {
  Kind kind = Kind::Invalid;
  std::string name;        // as %T prints it: "int", "[]uint8", "*yerror.Error", "map[string]interface {}"
  std::string pkg_path;    // for named types
  std::string type_name;   // the bare name of a named type ("Error"); empty when unnamed
  std::size_t size = 0;
  std::size_t align = 0;
  bool inline_storage = false;  // Any keeps the value in place
  bool trivial = false;         // copied by its bytes, nothing to destroy
  bool relocatable = false;     // moved by its bytes, the source then forgotten
  bool is_error_handle = false; // storage is rt::error; the type is the error object's dynamic type

  const Type* elem = nullptr;  // slice, array, pointer, map value, chan
  const Type* key = nullptr;   // map
  std::size_t len = 0;         // array

  void (*construct)(void*) = nullptr;
  void (*copy_construct)(void* dst, const void* src) = nullptr;
  void (*move_construct)(void* dst, void* src) = nullptr;
  void (*assign)(void* dst, const void* src) = nullptr;
  void (*destroy)(void*) = nullptr;
  bool (*equal)(const void*, const void*) = nullptr;  // absent when not comparable
  std::size_t (*hash)(const void*) = nullptr;

  const SliceOps* slice = nullptr;      // Slice and Array kinds
  const MapOps* map = nullptr;
  const PtrOps* ptr = nullptr;
  const InterfaceOps* iface = nullptr;
  const FuncOps* func = nullptr;
  std::vector<StructField> fields;      // Struct kind
  Hooks hooks;

  // Func kind: argument and result types; a variadic func's last
  // argument type is the slice []E of its ...E.
  std::vector<const Type*> in;
  std::vector<const Type*> out;
  bool variadic = false;

  // Records, named types and pointers to them: the method set, built on
  // first use (method.h).
  const std::vector<rt::Method>& (*method_table)() = nullptr;
  // Records and named types that declare methods: those methods.
  const std::vector<MethodDecl>& (*declared_methods)() = nullptr;

  bool IsNamed() const { return !type_name.empty(); }
  // Records: Go's FieldByName, through embedded records and pointers to
  // them: the shallowest field of that name; null when there is none, or
  // two at that depth. Looked up in an index of the type's names made on
  // first use.
  const FieldPath* FieldByName(std::string_view n) const;
  // The exported methods of the type's method set, in name order, as Go's
  // reflection lists them (method.h); Method(i) panics when i is out of
  // range, MethodByName gives null for a name not in the set.
  std::span<const rt::Method> Methods() const;
  std::size_t NumMethod() const;
  const rt::Method& Method(std::size_t i) const;
  const rt::Method* MethodByName(std::string_view name) const;
  // The descriptor of *T: made on demand for records and named types (whose
  // pointer-receiver hooks generic code looks for), else once the program
  // has made it.
  const Type* PtrTo() const {
    if (const Type* p = ptr_to.load(std::memory_order_acquire)) return p;
    return ptr_to_fn ? ptr_to_fn() : nullptr;
  }
  mutable std::atomic<const Type*> ptr_to{nullptr};
  const Type* (*ptr_to_fn)() = nullptr;
  mutable std::atomic<const void*> field_names{nullptr};  // FieldByName's index
};

}  // namespace rt
