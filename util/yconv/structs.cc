/*
 * Fills a list of records from a list, JSON text or whatever Maps can read. DoStructs settles nil
 * input, a nil target and equal types, then runs FillList under Recover. FillList offers JSON to
 * the decoder first; otherwise it builds a second list as long as the input, fills it item by item
 * through DoStruct, and sets it on the target at the end.
 */
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "internal/rt/panic.h"
#include "util/yconv/fill.h"

namespace yconv::detail {
namespace {

// The params as a list: a list or array (through pointers) by its
// elements, anything else by the maps Maps makes of it.
rt::AnyList ParamsList(const rt::Any& params) {
  rt::Value v = rt::Value::Of(params);
  while (v.kind() == rt::Kind::Ptr) v = v.Elem();
  if (v.kind() == rt::Kind::Slice || v.kind() == rt::Kind::Array) {
    rt::AnyList out = rt::AnyList::Make(v.Len());
    for (std::size_t i = 0; i < v.Len(); ++i) out[i] = v.Index(i).Interface();
    return out;
  }
  const rt::Slice<rt::AnyMap> maps = Maps(params);
  rt::AnyList out = rt::AnyList::Make(maps.Len());
  for (std::size_t i = 0; i < maps.Len(); ++i) out[i] = maps[i];
  return out;
}

rt::error FillList(const rt::Any& params, const Target& pointer, const Mapping& mapping,
                   std::string_view priority_tag) {
  if (const rt::Bytes data = JSONData(params); !data.IsNil()) {
    // If the target does not take the text, control falls through and the text is handled like
    // other input.
    if (rt::error err; DecodeJSONInto(data, pointer, false, err)) return err;
  }
  rt::Value list;
  switch (pointer.form) {
    case Target::Form::kPointer:
      list = pointer.elem;
      break;
    case Target::Form::kHandle:
      // A handle must be of a pointer to the list.
      if (pointer.handle.kind() != rt::Kind::Ptr) {
        rt::Throw(rt::Any("reflect.MakeSlice of non-slice type " + pointer.handle.type()->elem->name));
      }
      list = pointer.handle.Elem();
      break;
    default:
      return yerror::NewCodef(ycode::CodeInvalidParameter, "pointer should be type of pointer, but got: %v",
                              std::string(rt::KindName(pointer.other.kind())));
  }
  const rt::AnyList items = ParamsList(params);
  // No items is a success that leaves the target list as it is.
  if (items.Empty()) return nullptr;
  const rt::Type* t = list.type();
  if (t->kind != rt::Kind::Slice) rt::Throw(rt::Any("reflect.MakeSlice of non-slice type " + t->name));
  const rt::Type* et = t->elem;
  const bool pointers = et->kind == rt::Kind::Ptr;
  const std::size_t current = list.Len();
  rt::Value filled = rt::Value::Zero(t);
  filled.MakeSlice(items.Len(), items.Len());
  for (std::size_t j = 0; j < items.Len(); ++j) {
    const rt::Value slot = filled.Index(j);
    // With 3 current elements and 2 items, both slots take this path and the third element is left
    // out of the new list. A nil pointer has no record to reuse and takes the path below.
    if (j < current && (!pointers || !list.Index(j).IsNil())) {
      // The current element is filled in place (a pointer's record reused).
      const rt::Value elem = list.Index(j);
      if (rt::error err = DoStruct(items[j], Target::Handle(pointers ? elem.Elem() : elem), mapping, priority_tag)) {
        return err;
      }
      slot.Set(elem);
      continue;
    }
    if (pointers) slot.AllocPtr();
    if (rt::error err = DoStruct(items[j], Target::Handle(pointers ? slot.Elem() : slot), mapping, priority_tag)) {
      return err;
    }
  }
  // Reached when no item failed. After an error the target keeps its old list and length, but
  // elements already filled in place keep their changes.
  list.Set(filled);
  return nullptr;
}

}  // namespace

rt::error DoStructs(const rt::Any& params, const Target& pointer, const Mapping& mapping,
                    std::string_view priority_tag) {
  if (params.IsNil()) return nullptr;
  if (pointer.form == Target::Form::kNil) {
    return yerror::NewCode(ycode::CodeInvalidParameter, "object pointer cannot be nil");
  }
  // Equal types replace the whole list without filling elements, so mapping and tag play no part.
  if (pointer.form == Target::Form::kPointer && pointer.elem.IsValid() && pointer.elem.type() == params.type()) {
    pointer.elem.Set(rt::Value::Of(params));
    return nullptr;
  }
  return Recover([&] { return FillList(params, pointer, mapping, priority_tag); });
}

}  // namespace yconv::detail
