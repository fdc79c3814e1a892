// Records: structs that describe themselves to the runtime.
//
//   struct User {
//     YX_RECORD(User, "example.com/app/model");
//     YX_FIELD(Id, R"(json:"id")", int);
//     YX_FIELD(Name, R"(json:"name" v:"required")", std::string) = "anonymous";
//     YX_EMBED(Base, "", ::model::Base);        // embedded record (qualify the type)
//     YX_FIELD(secret, "", std::string);        // lower-case: unexported, as in Go
//   };
//
// Each field is declared once: its name, its Go-syntax tag and its type (last,
// so that types with commas need no parentheses). Fields are listed in
// declaration order. The Go type name is the last element of the package path,
// ".", and the record's name. Records do not inherit from each other: Go's
// embedding is an embedded field.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "internal/rt/type.h"

namespace rt {

template <class T>
const Type* TypeOf();

template <int I>
struct FieldSlot {};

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

  std::vector<StructField> Take() { return std::move(fields_); }

 private:
  static bool IsExportedName(const char* name) { return name[0] >= 'A' && name[0] <= 'Z'; }
  std::string pkg_path_;
  std::vector<StructField> fields_;
};

namespace detail {
template <class C, int I>
void CollectFields(RecordBuilder& b) {
  if constexpr (requires(RecordBuilder& rb) { C::yx_field(FieldSlot<I>{}, rb); }) {
    C::yx_field(FieldSlot<I>{}, b);
    CollectFields<C, I + 1>(b);
  }
}
}  // namespace detail

template <class T>
concept Record = requires {
  T::yx_record_name;
  T::yx_record_pkg;
};

}  // namespace rt

#define YX_RECORD(Type, PkgPath)                            \
  using yx_self = Type;                                     \
  static constexpr const char* yx_record_name = #Type;      \
  static constexpr const char* yx_record_pkg = PkgPath;     \
  static constexpr int yx_field_base = __COUNTER__

#define YX_RT_FIELD(Name, Tag, Embedded, ...)                                       \
  static constexpr int yx_index_##Name = __COUNTER__ - yx_field_base - 1;           \
  static void yx_field(::rt::FieldSlot<yx_index_##Name>, ::rt::RecordBuilder& b) {  \
    b.Add<yx_self, &yx_self::Name>(#Name, Tag, Embedded);                           \
  }                                                                                 \
  __VA_ARGS__ Name

#define YX_FIELD(Name, Tag, ...) YX_RT_FIELD(Name, Tag, false, __VA_ARGS__)
#define YX_EMBED(Name, Tag, ...) YX_RT_FIELD(Name, Tag, true, __VA_ARGS__)
