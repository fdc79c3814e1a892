// The check of a ScanList target and the reading of its extra arguments.
#include <string>
#include <string_view>

#include "database/ydb/relation.h"
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"

namespace ydb {
namespace {

// What a target refers to, with the target's type name; an invalid value
// when it refers to nothing.
struct Referred {
  // reference tells how the target was given, not that value is usable: a nil pointer has
  // reference true and an invalid value.
  rt::Value value;
  std::string typeName;
  bool reference = false;
};

// The three ways a target can arrive are tried in turn: a C++ pointer, a reflected value, then a
// boxed any. A nil any yields a default Referred, whose empty typeName lets the caller tell
// "nothing given" from "given, but not a reference".
Referred referredOf(const yconv::Pointer& p) {
  if (p.is_cpp_pointer()) return {p.value(), "*" + p.value().type()->name, true};
  if (p.value().IsValid()) {
    rt::Value v = p.value();
    // Unwrapped first, so that an interface holding a pointer to a list is judged by that pointer.
    if (v.kind() == rt::Kind::Interface && !v.IsNil()) v = v.Elem();
    if (v.kind() == rt::Kind::Ptr) return {v.Elem(), v.type()->name, true};
    // A settable value is itself a variable, so it counts as if its address had been passed; the
    // added "*" keeps error texts in pointer form.
    if (v.CanSet()) return {v, "*" + v.type()->name, true};
    return {{}, v.type()->name, false};
  }
  if (p.any().IsNil()) return {};
  if (p.any().kind() == rt::Kind::Ptr) {
    const rt::Value v = rt::Value::Of(p.any());
    return {v.Elem(), v.type()->name, true};
  }
  return {{}, p.any().type()->name, false};
}

const rt::Type* withoutReferences(const rt::Type* t) {
  while (t->kind == rt::Kind::Ptr) t = t->elem;
  return t;
}

}  // namespace

rt::Result<checkGetSliceElementInfoForScanListOutput> checkGetSliceElementInfoForScanList(
    const yconv::Pointer& structSlicePointer, std::string_view bindToAttrName) {
  const Referred target = referredOf(structSlicePointer);
  // Tested before notList, which would otherwise report an empty type name.
  if (!target.reference && target.typeName.empty()) {
    return {{}, yerror::NewCode(ycode::CodeInvalidParameter, "structSlicePointer cannot be nil")};
  }
  if (bindToAttrName.empty()) {
    return {{}, yerror::NewCode(ycode::CodeInvalidParameter, "bindToAttrName should not be empty")};
  }
  auto notList = [&] {
    return yerror::NewCodef(ycode::CodeInvalidParameter,
                            "structSlicePointer should be type of *[]struct/*[]*struct, but got: %s", target.typeName);
  };
  if (!target.reference) return {{}, notList()};
  // A nil reference refers to no list.
  if (!target.value.IsValid()) {
    return {{}, yerror::NewCode(ycode::CodeInvalidParameter, "structSlicePointer cannot be nil")};
  }
  if (target.value.kind() != rt::Kind::Slice) return {{}, notList()};
  // Both []struct and []*struct pass, because the pointers around the element are removed before
  // the kind is tested.
  const rt::Type* element = withoutReferences(target.value.type()->elem);
  if (element->kind != rt::Kind::Struct) return {{}, notList()};
  const rt::FieldPath* attr = element->FieldByName(bindToAttrName);
  if (!attr) {
    return {{}, yerror::NewCodef(ycode::CodeInvalidParameter, "field \"%s\" not found in element of \"%s\"",
                                 std::string(bindToAttrName), target.typeName)};
  }
  const rt::Type* bound = withoutReferences(attr->field->type());
  // One list level is removed after the outer pointers, and pointers of the list's own element
  // stay: a field of type []*T gives *T, while a field of type *T gives T.
  if (bound->kind == rt::Kind::Slice || bound->kind == rt::Kind::Array) bound = bound->elem;
  return {{target.value, bound}, nullptr};
}

// A single argument is taken as the relation fields, with an empty attribute name. No arguments,
// or more than two, give two empty strings.
std::pair<std::string, std::string> scanListRelation(const rt::Strings& relationAttrNameAndFields) {
  switch (relationAttrNameAndFields.Len()) {
    case 1:
      return {std::string(), relationAttrNameAndFields[0]};
    case 2:
      return {relationAttrNameAndFields[0], relationAttrNameAndFields[1]};
    default:
      return {};
  }
}

}  // namespace ydb
