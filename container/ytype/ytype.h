// Atomic cells: a truth value, integers of several widths, a text and a
// value of any type, each one cell that every operation changes or reads in
// one atomic step.
//
//   auto hits = ytype::NewInt64();
//   hits->Add(1);                       // 1, the new value
//   hits->Set(10);                      // 1, the value held before
//   hits->Cas(10, 11);                  // true: it held 10
//   auto on = ytype::NewBool(true);
//   on->String();                       // "true"
//
// The zero value of every cell is usable and holds the zero of its kind.
// The truth and integer cells are one lock-free machine word; the text and
// any-value cells exchange one shared immutable value under a lock held
// for that step alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "container/ytype/word.h"
#include "internal/rt/any.h"
#include "internal/rt/error.h"
#include "internal/rt/method.h"
#include "internal/rt/ptr.h"
#include "internal/rt/record.h"
#include "internal/rt/scalar.h"
#include "internal/rt/slice.h"

// The method table entries every cell has, declared in each cell's body.
#define YX_YTYPE_CELL_METHODS     \
  YX_METHOD(Clone);               \
  YX_METHOD(DeepCopy);            \
  YX_METHOD(MarshalJSON);         \
  YX_METHOD(Set);                 \
  YX_METHOD(String);              \
  YX_METHOD(UnmarshalJSON);       \
  YX_METHOD(UnmarshalValue);      \
  YX_METHOD(Val)

namespace ytype {

inline constexpr const char* kPkgPath = "github.com/yondo/yx/container/ytype";

// A truth value stored as 1 or 0; any positive word reads as true.
class Bool {
 public:
  YX_RECORD(Bool, kPkgPath);
  Bool() = default;
  explicit Bool(bool value) : word_(value ? 1 : 0) {}

  bool Val() const { return word_.get().load() > 0; }
  // Whether the cell held 1.
  bool Set(bool value) { return word_.get().exchange(value ? 1 : 0) == 1; }
  bool Cas(bool old_value, bool new_value);
  rt::Ptr<Bool> Clone() const { return rt::New<Bool>(Val()); }

  std::string String() const { return Val() ? "true" : "false"; }
  rt::Result<rt::Bytes> MarshalJSON() const;
  // The JSON literal null is false; otherwise the quotes at both ends are
  // removed and the rest read as yconv::Bool reads text.
  rt::error UnmarshalJSON(const rt::Bytes& data);
  rt::error UnmarshalValue(const rt::Any& value);
  rt::Any DeepCopy() const { return rt::Any(Clone()); }

  YX_YTYPE_CELL_METHODS;
  YX_METHOD(Cas);

 private:
  detail::Word<std::int32_t> word_;
};

namespace detail {

// What the integer cells share. Self is the cell, T the Go integer it holds,
// Convert the conversion that reads JSON text and values into it. Add and
// Set wrap at the width.
template <class Self, class T, T (*Convert)(const rt::Any&)>
class IntegerCell {
  using W = typename WordOf<T>::type;

 public:
  T Val() const { return T(word_.get().load()); }
  // The value held before.
  T Set(T value) { return T(word_.get().exchange(W(value))); }
  // The new value.
  T Add(T delta) {
    using U = std::make_unsigned_t<W>;
    return T(W(U(word_.get().fetch_add(W(delta))) + U(W(delta))));
  }
  bool Cas(T old_value, T new_value) {
    W expected = W(old_value);
    return word_.get().compare_exchange_strong(expected, W(new_value));
  }
  rt::Ptr<Self> Clone() const { return rt::New<Self>(Val()); }

  std::string String() const;
  rt::Result<rt::Bytes> MarshalJSON() const;
  // The bytes read as text, quotes and all.
  rt::error UnmarshalJSON(const rt::Bytes& data);
  rt::error UnmarshalValue(const rt::Any& value);
  rt::Any DeepCopy() const { return rt::Any(Clone()); }

 protected:
  IntegerCell() = default;
  explicit IntegerCell(T value) : word_(W(value)) {}

 private:
  Word<W> word_;
};

rt::Int ConvertInt(const rt::Any& value);
rt::Int32 ConvertInt32(const rt::Any& value);
std::int64_t ConvertInt64(const rt::Any& value);
rt::Uint32 ConvertUint32(const rt::Any& value);
std::uint64_t ConvertUint64(const rt::Any& value);

}  // namespace detail

#define YX_YTYPE_INTEGER_CELL(Name, T)                                       \
  class Name : public detail::IntegerCell<Name, T, &detail::Convert##Name> { \
   public:                                                                   \
    YX_RECORD(Name, kPkgPath);                                               \
    Name() = default;                                                        \
    explicit Name(T value) : IntegerCell(value) {}                           \
    YX_YTYPE_CELL_METHODS;                                                   \
    YX_METHOD(Add);                                                          \
    YX_METHOD(Cas);                                                          \
  }

// Go's int (64 bits).
YX_YTYPE_INTEGER_CELL(Int, rt::Int);
YX_YTYPE_INTEGER_CELL(Int32, rt::Int32);
YX_YTYPE_INTEGER_CELL(Int64, std::int64_t);
// The unique-id sequence counts through one of these.
YX_YTYPE_INTEGER_CELL(Uint32, rt::Uint32);
YX_YTYPE_INTEGER_CELL(Uint64, std::uint64_t);

#undef YX_YTYPE_INTEGER_CELL

inline rt::Ptr<Bool> NewBool(bool value = false) { return rt::New<Bool>(value); }
inline rt::Ptr<Int> NewInt(rt::Int value = 0) { return rt::New<Int>(value); }
inline rt::Ptr<Int32> NewInt32(rt::Int32 value = 0) { return rt::New<Int32>(value); }
inline rt::Ptr<Int64> NewInt64(std::int64_t value = 0) { return rt::New<Int64>(value); }
inline rt::Ptr<Uint64> NewUint64(std::uint64_t value = 0) { return rt::New<Uint64>(value); }

// A value of any type, or nothing. Any type may replace any other.
class Interface {
 public:
  YX_RECORD(Interface, kPkgPath);
  Interface() = default;
  // Nothing stored for nil.
  explicit Interface(const rt::Any& value);

  // Nil when empty.
  rt::Any Val() const;
  // The held value as the cell keeps it, without a copy; null when empty.
  std::shared_ptr<const rt::Any> Load() const { return value_.Load(); }
  // The value held before, nil when empty; storing nil empties the cell.
  rt::Any Set(const rt::Any& value);
  rt::Ptr<Interface> Clone() const { return rt::New<Interface>(Val()); }

  // yconv::String of the held value, "" when empty.
  std::string String() const;
  // null when empty.
  rt::Result<rt::Bytes> MarshalJSON() const;
  // Numbers are kept as their text; on a decoding error the cell is left
  // as it was.
  rt::error UnmarshalJSON(const rt::Bytes& data);
  rt::error UnmarshalValue(const rt::Any& value);
  // A cell holding a deep copy of the held value.
  rt::Any DeepCopy() const;

  YX_YTYPE_CELL_METHODS;

 private:
  detail::Shared<rt::Any> value_;
};

inline rt::Ptr<Interface> NewInterface(const rt::Any& value = rt::Any()) { return rt::New<Interface>(value); }

// A text, "" when nothing was stored. A C++ class cannot have a member of
// its own name, so the class is StringCell; its Go name is ytype.String.
class StringCell {
 public:
  // YX_RECORD's declarations, under the Go name.
  using yx_self = StringCell;
  static constexpr const char* yx_record_name = "String";
  static constexpr const char* yx_record_pkg = kPkgPath;
  static ::rt::DeclCount<0> yx_field_count(::rt::DeclRank<0>);
  static ::rt::DeclCount<0> yx_method_count(::rt::DeclRank<0>);

  StringCell() = default;
  explicit StringCell(std::string value);

  std::string Val() const;
  // The text held before.
  std::string Set(std::string value);
  rt::Ptr<StringCell> Clone() const { return rt::New<StringCell>(Val()); }

  std::string String() const { return Val(); }
  // A JSON string.
  rt::Result<rt::Bytes> MarshalJSON() const;
  // The quotes at both ends are removed and the rest stored as it is.
  rt::error UnmarshalJSON(const rt::Bytes& data);
  rt::error UnmarshalValue(const rt::Any& value);
  rt::Any DeepCopy() const { return rt::Any(Clone()); }

  YX_YTYPE_CELL_METHODS;

 private:
  detail::Shared<std::string> value_;
};
using String = StringCell;

inline rt::Ptr<String> NewString(std::string value = {}) { return rt::New<String>(std::move(value)); }

}  // namespace ytype
