// Records: structs that describe themselves to the runtime.
//
//   struct User {
//     YX_RECORD(User, "example.com/app/model");
//     YX_FIELD(Id, R"(json:"id")", rt::Int);
//     YX_FIELD(Name, R"(json:"name" v:"required")", std::string) = "anonymous";
//     YX_EMBED(Base, "", ::model::Base);        // embedded record (qualify the type)
//     YX_FIELD(secret, "", std::string);        // lower-case: unexported, as in Go
//     std::string Title() const;
//     YX_METHOD(Title);                         // a method (method.h)
//   };
//
// Each field is declared once: its name, its Go-syntax tag and its type (last,
// so that types with commas need no parentheses). Fields are listed in
// declaration order. The Go type name is the last element of the package path,
// ".", and the record's name. Records do not inherit from each other: Go's
// embedding is an embedded field. The fields are counted within the record's
// own body (member_count.h), so whatever else the body holds (nested records,
// other macros) every declared field is registered; a record has at most
// kMaxFields fields.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "internal/rt/member_count.h"
#include "internal/rt/scalar.h"
#include "internal/rt/type.h"

namespace rt {

template <class T>
const Type* TypeOf();

namespace detail {
// The hooks of an embedded field's type as hooks of record C (typeof.h).
template <class C, auto Member>
const Hooks* PromotedValueHooks();
template <class C, auto Member>
const Hooks* PromotedPtrHooks();
}  // namespace detail

class RecordBuilder {
 public:
  explicit RecordBuilder(std::string pkg_path) : pkg_path_(std::move(pkg_path)) {}

  template <class C, auto Member>
  void Add(const char* name, const char* tag, bool embedded) {
    using F = std::remove_cvref_t<decltype(std::declval<C&>().*Member)>;
    StructField f;
    f.name = name;
    f.tag = tag;
    f.embedded = embedded;
    f.index = static_cast<int>(fields_.size());
    f.type_fn = &TypeOf<F>;
    f.addr = [](void* record) -> void* { return &(static_cast<C*>(record)->*Member); };
    if (embedded) {
      f.promoted_value = &detail::PromotedValueHooks<C, Member>;
      f.promoted_ptr = &detail::PromotedPtrHooks<C, Member>;
    }
    if (!IsExportedName(name)) f.pkg_path = pkg_path_;
    fields_.push_back(std::move(f));
  }

  void Reserve(std::size_t n) { fields_.reserve(n); }
  std::vector<StructField> Take() { return std::move(fields_); }

 private:
  static bool IsExportedName(const char* name) { return name[0] >= 'A' && name[0] <= 'Z'; }
  std::string pkg_path_;
  std::vector<StructField> fields_;
};

template <class T>
concept Record = requires {
  T::yx_record_name;
  T::yx_record_pkg;
};

// The number of fields record C declares.
template <Record C>
inline constexpr int kFieldCount = decltype(C::yx_field_count(DeclRank<kMaxFields>{}))::value;

namespace detail {
template <class C, int... I>
void CollectFields(RecordBuilder& b, std::integer_sequence<int, I...>) {
  b.Reserve(sizeof...(I));
  (C::yx_field(DeclSlot<I>{}, b), ...);
}
}  // namespace detail

// Registers every field of record C, in declaration order.
template <Record C>
void CollectFields(RecordBuilder& b) {
  detail::CollectFields<C>(b, std::make_integer_sequence<int, kFieldCount<C>>{});
}

}  // namespace rt

#define YX_RECORD(Type, PkgPath)                                     \
  using yx_self = Type;                                              \
  static constexpr const char* yx_record_name = #Type;               \
  static constexpr const char* yx_record_pkg = PkgPath;              \
  static ::rt::DeclCount<0> yx_field_count(::rt::DeclRank<0>);       \
  static ::rt::DeclCount<0> yx_method_count(::rt::DeclRank<0>)

#define YX_RT_FIELD(Name, Tag, Embedded, ...)                                                    \
  YX_RT_COUNT_DECL(yx_field_count, ::rt::kMaxFields, yx_field_index_##Name,                      \
                   "a record has at most rt::kMaxFields (256) fields");                          \
  static_assert(!::rt::kRefusedInteger<__VA_ARGS__>, YX_RT_REFUSED_INTEGER_TEXT);                \
  static void yx_field(::rt::DeclSlot<yx_field_index_##Name::value>, ::rt::RecordBuilder& b) {   \
    b.Add<yx_self, &yx_self::Name>(#Name, Tag, Embedded);                                        \
  }                                                                                              \
  __VA_ARGS__ Name

#define YX_FIELD(Name, Tag, ...) YX_RT_FIELD(Name, Tag, false, __VA_ARGS__)
#define YX_EMBED(Name, Tag, ...) YX_RT_FIELD(Name, Tag, true, __VA_ARGS__)
