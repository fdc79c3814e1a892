/*
 * Fills a map, or a list of maps, that a target refers to. JSON text is first offered to the
 * decoder; otherwise the source is brought to a map or checked as a list, and the target's
 * pointers are followed. The new map or list is built apart from the target and set only once all
 * its entries have converted, so an error from an entry leaves the old contents in place.
 * DoMapToMaps calls DoMapToMap for each element, and Element calls it again for maps inside maps.
 */
#include "errors/ycode/ycode.h"
#include "errors/yerror/yerror.h"
#include "util/yconv/fill.h"

namespace yconv::detail {
namespace {

// The validity test ends the walk when a pointer leads to no value.
rt::Value Deref(rt::Value v) {
  while (v.IsValid() && v.kind() == rt::Kind::Ptr) v = v.Elem();
  return v;
}

// The target of a map filling, pointers followed.
rt::Value TargetValue(const Target& pointer) {
  switch (pointer.form) {
    case Target::Form::kPointer:
      return Deref(pointer.elem);
    case Target::Form::kHandle:
      return Deref(pointer.handle);
    case Target::Form::kOther:
      return Deref(rt::Value::Of(pointer.other));
    default:
      return rt::Value();
  }
}

// A new value of the map's element type from one entry's value.
rt::Value Element(const rt::Type* et, const rt::Any& value, const Mapping& mapping, rt::error& err) {
  // One pointer level is looked through, so elements of type *struct and struct take the same
  // path.
  rt::Value elem = rt::Value::Zero(et);
  const bool pointer = et->kind == rt::Kind::Ptr;
  const rt::Type* kt = pointer ? et->elem : et;
  if (kt->kind == rt::Kind::Struct || kt->kind == rt::Kind::Map) {
    // A value already of the element type is stored without filling a new map.
    if (kt->kind == rt::Kind::Map && value.type() == et) return rt::Value::Of(value);
    // The pointer needs something to point at before its target can be filled.
    if (pointer) elem.AllocPtr();
    const Target inner = Target::Handle(pointer ? elem.Elem() : elem);
    err = kt->kind == rt::Kind::Struct ? DoStruct(value, inner, mapping, "") : DoMapToMap(value, inner, mapping);
    return elem;
  }
  // Elements that are neither records nor maps go through the general conversion, which writes
  // into elem.
  DoConvertWithReflectValueSet(elem, {value, et->name, elem, {}});
  return elem;
}

// A new map of the target's type from the entries of params (a map value),
// keys and values converted to its types; it replaces the target.
rt::error FillMap(const rt::Value& params, const rt::Value& target, const Mapping& mapping) {
  const rt::Type* t = target.type();
  // The zero value of a map type is nil, so a map must be made before entries can be set.
  rt::Value filled = rt::Value::Zero(t);
  filled.MakeMap();
  rt::error err;
  params.MapRange([&](const rt::Value& k, const rt::Value& v) {
    const rt::Value elem = Element(t->elem, v.Interface(), mapping, err);
    // Returning false stops the walk at the first failure; err lives outside the lambda so that it
    // can be returned afterwards.
    if (err) return false;
    const rt::Value key = rt::Value::Zero(t->key);
    DoConvertWithReflectValueSet(key, {k.Interface(), t->key->name, key, {}});
    filled.SetMapIndex(key, elem);
    return true;
  });
  if (err) return err;
  target.Set(filled);
  return nullptr;
}

}  // namespace

rt::error DoMapToMap(const rt::Any& params, const Target& pointer, const Mapping& mapping) {
  // A true result means the decoder has settled the matter, and err, nil or not, is the answer. On
  // false the text goes on to Map below.
  if (const rt::Bytes data = JSONData(params); !data.IsNil()) {
    if (rt::error err; DecodeJSONInto(data, pointer, false, err)) return err;
  }
  rt::Value p = rt::Value::Of(params);
  // Just one pointer level is followed in the source, while the target is followed to its end.
  if (p.kind() == rt::Kind::Ptr) p = p.Elem();
  if (p.kind() != rt::Kind::Map) {
    // Anything else as the map Map makes of it; no map fills nothing.
    const rt::AnyMap map = Map(params);
    if (map.IsNil()) return nullptr;
    p = rt::Value::Of(map);
  }
  // An empty source leaves the target as it was, and this comes before the check of the target's
  // kind.
  if (p.Len() == 0) return nullptr;
  const rt::Value target = TargetValue(pointer);
  if (target.kind() != rt::Kind::Map) {
    return yerror::NewCodef(ycode::CodeInvalidParameter, "pointer should be type of *map, but got:%s",
                            std::string(rt::KindName(target.kind())));
  }
  return Recover([&] { return FillMap(p, target, mapping); });
}

rt::error DoMapToMaps(const rt::Any& params, const Target& pointer, const Mapping& mapping) {
  if (const rt::Bytes data = JSONData(params); !data.IsNil()) {
    if (rt::error err; DecodeJSONInto(data, pointer, false, err)) return err;
  }
  rt::Value p = rt::Value::Of(params);
  if (p.kind() == rt::Kind::Ptr) p = p.Elem();
  if (p.kind() != rt::Kind::Slice && p.kind() != rt::Kind::Array) {
    return yerror::NewCode(ycode::CodeInvalidParameter,
                           "params should be type of slice, eg: []map/[]*map/[]struct/[]*struct");
  }
  const rt::Type* pe = p.type()->elem;
  // Elements of interface type pass, since what they hold is looked at one by one in DoMapToMap.
  const rt::Kind pk = pe->kind == rt::Kind::Ptr ? pe->elem->kind : pe->kind;
  if (pk != rt::Kind::Map && pk != rt::Kind::Struct && pk != rt::Kind::Interface) {
    return yerror::NewCodef(ycode::CodeInvalidParameter, "params element should be type of map/*map/struct/*struct, but got: %s",
                            std::string(rt::KindName(pk)));
  }
  // The source's types are checked even for an empty list, but the target's are not.
  if (p.Len() == 0) return nullptr;
  const rt::Value target = TargetValue(pointer);
  if (target.kind() != rt::Kind::Slice && target.kind() != rt::Kind::Array) {
    return yerror::NewCode(ycode::CodeInvalidParameter, "pointer should be type of *[]map/*[]*map");
  }
  const rt::Type* te = target.type()->elem;
  if ((te->kind == rt::Kind::Ptr ? te->elem->kind : te->kind) != rt::Kind::Map) {
    return yerror::NewCode(ycode::CodeInvalidParameter, "pointer element should be type of map/*map");
  }
  return Recover([&]() -> rt::error {
    rt::Value filled = rt::Value::Zero(target.type());
    filled.MakeSlice(p.Len(), p.Len());
    for (std::size_t i = 0; i < p.Len(); ++i) {
      rt::Value elem = filled.Index(i);
      // A *map element starts as nil and has to be allocated before DoMapToMap can reach the map
      // behind it.
      if (te->kind == rt::Kind::Ptr) elem.AllocPtr();
      const rt::Value map = te->kind == rt::Kind::Ptr ? elem.Elem() : elem;
      // An empty source element returns early without error, so its place in the list keeps a nil
      // map.
      if (rt::error err = DoMapToMap(p.Index(i).Interface(), Target::Handle(map), mapping)) return err;
    }
    target.Set(filled);
    return nullptr;
  });
}

}  // namespace yconv::detail
