// Record reflection: the fields of a record (through pointers and lists of
// records), embedded records expanded as asked, tag values read by priority
// lists of tag names with their placeholders replaced, whole tags parsed,
// and record types.
//
//   auto [fields, err] = ystructs::Fields({.Pointer = user, .RecursiveOption = ystructs::RecursiveOptionEmbedded});
//   for (const ystructs::Field& f : fields) f.TagJsonName();     // "name" of json:"name,omitempty"
//   auto [by_tag, err2] = ystructs::FieldMap({.Pointer = user, .PriorityTagArray = {"p", "param"}});
//   ystructs::ParseTag(R"(json:"id" v:"required")");            // {"json": "id", "v": "required"}
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "internal/rt/value.h"

namespace ystructs {

// How embedded records are treated.
enum RecursiveOption : int {
  RecursiveOptionNone = 0,           // not expanded
  RecursiveOptionEmbedded = 1,       // replaced by their fields, at any depth
  RecursiveOptionEmbeddedNoTag = 2,  // replaced by their fields when their tag is empty
};

// A reflected type: every operation of the wrapped descriptor through ->,
// plus Signature and FieldKeys.
class Type {
 public:
  Type() = default;
  explicit Type(const rt::Type* type) : type_(type) {}

  const rt::Type* operator->() const { return type_; }
  const rt::Type& operator*() const { return *type_; }
  const rt::Type* get() const { return type_; }

  // The package path, "/", and the printed name: "example.com/app/model/model.User".
  std::string Signature() const;
  // The record type's field names in declaration order.
  rt::Strings FieldKeys() const;

 private:
  const rt::Type* type_ = nullptr;
};

// A field's declaration (name, package path, type, tag text, embedded flag)
// and the positions of the fields that lead to it from the walked record.
struct StructField {
  const rt::StructField* Decl = nullptr;
  std::vector<int> Index;
};

// One field of a record as found at run time.
struct Field {
  rt::Value Value;       // read-only when the field is unexported; holds what the walk copied or made
  StructField Field;
  std::string TagName;   // the tag name chosen by a priority list, if one was used
  std::string TagValue;  // the value of that tag

  const std::string& Name() const { return Field.Decl->name; }
  ystructs::Type Type() const { return ystructs::Type(Field.Decl->type()); }
  // The kind of the field's value.
  rt::Kind Kind() const { return Value.kind(); }
  // The kind of the field's type after following pointer types.
  rt::Kind OriginalKind() const;
  bool IsEmbedded() const { return Field.Decl->embedded; }
  bool IsExported() const { return Field.Decl->IsExported(); }
  // The whole tag text, unparsed.
  const std::string& TagStr() const { return Field.Decl->tag; }

  // The value of the key in the tag, placeholders replaced; empty when absent.
  std::string Tag(std::string_view key) const;
  // As Tag, and whether the key is present (also with an empty value).
  std::pair<std::string, bool> TagLookup(std::string_view key) const;
  // Every key of the tag with its value, placeholders replaced and escaping
  // backslashes stripped. Panics on a malformed escape, as ParseTag does.
  rt::Map<std::string, std::string> TagMap() const;

  // The "json" tag before its first ",".
  std::string TagJsonName() const;
  std::string TagDefault() const;      // "default", else "d"
  std::string TagParam() const;        // "param", else "p"
  std::string TagValid() const;        // "valid", else "v"
  std::string TagDescription() const;  // "description", else "dc", else "des"
  std::string TagSummary() const;      // "summary", else "sm", else "sum"
  std::string TagAdditional() const;   // "additional", else "ad"
  std::string TagExample() const;      // "example", else "eg"
};

// A record, a pointer to one, a list or fixed-size array of them, or a
// reflected value of one of these.
class Object {
 public:
  Object() = default;
  Object(std::nullptr_t) {}
  Object(const rt::Value& value) : value_(value) {}
  Object(const rt::Any& value) : value_(rt::Value::Of(value)) {}
  template <class T>
    requires(rt::HasGoType<T> && !std::is_same_v<std::remove_cvref_t<T>, rt::Any>)
  Object(const T& value) : value_(rt::Value::Of(rt::Any(value))) {}

  const rt::Value& value() const { return value_; }

 private:
  rt::Value value_;
};

struct FieldsInput {
  Object Pointer;
  ystructs::RecursiveOption RecursiveOption = RecursiveOptionNone;
};

struct FieldMapInput {
  Object Pointer;
  rt::Strings PriorityTagArray;
  ystructs::RecursiveOption RecursiveOption = RecursiveOptionNone;
};

// The record's fields in declaration order, each name once; embedded records
// expanded by the option, a field declared on a record winning over one of
// the same name from its embedded records.
rt::Result<std::vector<Field>> Fields(const FieldsInput& in);

// The exported fields keyed by the first tag of the priority list whose value
// is neither empty nor "-" (TagValue set), else by name; embedded records
// expanded by the option, entries already present winning.
rt::Result<rt::Map<std::string, Field>> FieldMap(const FieldMapInput& in);

// The exported fields that carry a tag of the priority list, in declaration
// order, with TagName and TagValue set; the tagged fields of an embedded
// record follow the embedded field.
rt::Result<std::vector<Field>> TagFields(const Object& pointer, const rt::Strings& priority);

// Tag value to field name over TagFields; a later field wins.
rt::Result<rt::Map<std::string, std::string>> TagMapName(const Object& pointer,
                                                         const rt::Strings& priority);

// Every key:"value" pair of a tag text, values unescaped and placeholders
// replaced; a syntax fault ends the parse quietly. Panics on a malformed
// escape with "error parsing tag \"<rest of the tag>\"".
rt::Map<std::string, std::string> ParseTag(std::string_view tag);

// The record type reached through pointers, lists and arrays.
rt::Result<Type> StructType(const Object& object);

}  // namespace ystructs
