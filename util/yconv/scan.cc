/*
 * Turns the ways a caller can name a target into one detail::Target, then picks a conversion for
 * it. Scan decides by the kind of the value pointed to: lists go to DoStructs or DoMapToMaps, maps
 * to DoMapToMap, the rest to DoStruct. The tag and map functions after it skip that choice and
 * hand the target straight to one conversion, so their errors about the target come from there and
 * not from Scan.
 */
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "util/yconv/fill.h"

namespace yconv {
namespace detail {

// Tries the sources in a fixed order: C++ pointer, value handle, then the variant. A C++ pointer
// leaves ptr unset, and later code tests ptr.IsValid() to learn whether it has the pointer itself
// or just the element.
Target Target::Of(const Pointer& p) {
  Target t;
  if (p.is_cpp_pointer()) {
    t.form = Form::kPointer;
    t.elem = p.value();
  } else if (p.value().IsValid()) {
    t = Handle(p.value());
  } else if (p.any().IsNil()) {
    t.form = Form::kNil;
  } else if (p.any().kind() == rt::Kind::Ptr) {
    t.form = Form::kPointer;
    t.ptr = rt::Value::Of(p.any());
    t.elem = t.ptr.Elem();
  } else {
    t.form = Form::kOther;
    t.other = p.any();
  }
  return t;
}

}  // namespace detail

namespace {

// The type a list or array holds after following pointer types.
const rt::Type* ElemOrigin(const rt::Type* t) {
  // The argument must be a list or array type, since elem is read at once. A list of pointers to
  // maps gives the map type.
  const rt::Type* e = t->elem;
  while (e->kind == rt::Kind::Ptr) e = e->elem;
  return e;
}

}  // namespace

rt::error Scan(const rt::Any& params, const Pointer& pointer, const KeyMapping& mapping) {
  const detail::Target target = detail::Target::Of(pointer);
  rt::Value elem;  // the pointed-to value
  switch (target.form) {
    case detail::Target::Form::kNil:
      return yerror::NewCode(ycode::CodeInvalidParameter, "parameter pointer should not be nil");
    case detail::Target::Form::kOther:
      return yerror::NewCodef(ycode::CodeInvalidParameter, "params should be type of pointer, but got type: %v",
                              target.other.type()->name);
    case detail::Target::Form::kHandle:
      // A pointer handle stands for what it points to; any other handle must be addressable, or a
      // write would not reach the caller's value.
      if (target.handle.kind() == rt::Kind::Ptr) {
        elem = target.handle.Elem();
      } else if (target.handle.CanAddr()) {
        elem = target.handle;
      } else {
        return yerror::NewCodef(ycode::CodeInvalidParameter, "params should be type of pointer, but got type: %v",
                                target.handle.type()->name);
      }
      break;
    case detail::Target::Form::kPointer:
      elem = target.elem;
      break;
  }
  // Equal types need no conversion: the value is set whole, and mapping is not consulted.
  if (elem.IsValid() && elem.CanSet() && params.type() == elem.type()) {
    elem.Set(rt::Value::Of(params));
    return nullptr;
  }
  const rt::Kind kind = elem.kind();
  if (kind == rt::Kind::Slice || kind == rt::Kind::Array) {
    if (ElemOrigin(elem.type())->kind == rt::Kind::Map) return detail::DoMapToMaps(params, target, mapping);
    return detail::DoStructs(params, target, mapping, "");
  }
  if (kind == rt::Kind::Map) return detail::DoMapToMap(params, target, mapping);
  return detail::DoStruct(params, target, mapping, "");
}

rt::error StructTag(const rt::Any& params, const Pointer& pointer, std::string_view priority_tag) {
  return detail::DoStruct(params, detail::Target::Of(pointer), {}, priority_tag);
}
rt::error StructsTag(const rt::Any& params, const Pointer& pointer, std::string_view priority_tag) {
  return detail::DoStructs(params, detail::Target::Of(pointer), {}, priority_tag);
}
rt::error MapToMap(const rt::Any& params, const Pointer& pointer, const KeyMapping& mapping) {
  return detail::DoMapToMap(params, detail::Target::Of(pointer), mapping);
}
rt::error MapToMaps(const rt::Any& params, const Pointer& pointer, const KeyMapping& mapping) {
  return detail::DoMapToMaps(params, detail::Target::Of(pointer), mapping);
}

}  // namespace yconv
